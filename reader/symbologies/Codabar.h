#pragma once

#include "RobustElements.h"
#include "symbologies/SymbologyUnit.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quintrel::codabar {

// Every character is four bars and three spaces, each narrow or wide, with a narrow space
// between characters.
inline constexpr std::size_t CharacterElements = 7;

// Codabar has no check character of its own: a code of fewer data characters than this
// is too easily made by print that is no code.
inline constexpr std::size_t LeastCharacters = 3;

// The narrow width of a start character (A to D) at First with its quiet zone before it
// and a character after it: text strokes fit a start alone too often for every one to be
// followed along the bars.
std::optional<float> StartNarrowWidth(const LineElements& Line, std::size_t First);

// A code read along a line from quiet zone to quiet zone.
struct LineSymbol {
    std::string Characters;  // the start character (A to D), the data, the stop character (A to D)
    std::size_t First = 0;   // the start character's first bar
    std::size_t Last = 0;    // the stop character's last bar
};

// The code whose start character begins at element First: each character decided on its
// narrow and wide elements against widths of bars and spaces that follow the code along,
// so that neither ink spread nor a slow change of scale moves a threshold. Its guard against
// print that is no code: a quiet zone at each end, a start and a stop character, narrow
// gaps, every character as wide as the widths so far make it, and LeastCharacters to
// MostCharacters data characters.
std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostCharacters);

// The data without the start and stop characters, as zxing-cpp gives it.
std::string Data(const LineSymbol& Symbol);

// Every character the bars encode, the start and stop characters included.
std::string Raw(const LineSymbol& Symbol);

// Codabar for the reads: its data the text, the start and stop characters kept in the raw
// characters. It has no check character: CheckValid is false.
const SymbologyUnit& Unit();

} // namespace quintrel::codabar
