#pragma once

#include "RobustElements.h"
#include "symbologies/EdgeDistances.h"
#include "symbologies/SymbologyUnit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quintrel::code93 {

// Values 0 to 42 are the characters "0-9A-Z-. $/+%"; four shift characters follow, which
// begin the Full ASCII pairs, and the start and stop character last.
inline constexpr std::uint8_t FirstShift = 43;
inline constexpr std::uint8_t StartStop = 47;

// Every character is three bars and three spaces over nine modules; the stop adds a
// termination bar of one.
inline constexpr std::size_t CharacterElements = SixElements;
inline constexpr std::size_t StopElements = 7;
inline constexpr float CharacterModules = 9;

// The six widths, in modules, of the character of each value.
std::span<const std::uint8_t, CharacterElements> Pattern(std::uint8_t Value);

// The value of the six elements from First on, decided by their four edge-to-similar-edge
// distances against the character's own width: nothing when no value fits them clearly.
// Module is the code's module width so far.
std::optional<std::uint8_t> ReadCharacter(const LineElements& Line, std::size_t First, float Module);

// The module width of a start character at First with a quiet zone before it and a
// character after it: text strokes fit a start alone too often for every one to be
// followed along the bars.
std::optional<float> StartModule(const LineElements& Line, std::size_t First);

// A symbol read along a line from quiet zone to quiet zone, both check characters holding.
struct LineSymbol {
    std::vector<std::uint8_t> Values;  // the data characters, then C and K; no start or stop
    std::size_t First = 0;             // the start character's first bar
    std::size_t Last = 0;              // the stop's termination bar
};

// The symbol whose start character begins at element First: each character read against
// a module width that follows the code along; at most MostValues data characters.
std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostValues);

// Whether the check characters C and K, the last two values, hold over the values before them.
bool ChecksHold(std::span<const std::uint8_t> Values);

// The characters of values: the four shift characters as a, b, c and d for ($), (%), (/)
// and (+), letters no other character of the symbology is written as.
std::string Characters(std::span<const std::uint8_t> Values);

// The data characters of a symbol's values: C and K left out.
std::string Data(std::span<const std::uint8_t> Values);

// The data characters read as Full ASCII: each shift character and the letter after it as
// one character, as Code 39's pairs are read. Nothing when the data holds no shift, or a
// shift that does not start a pair of the table.
std::optional<std::string> FullAscii(std::span<const std::uint8_t> Values);

// Code 93 for the reads: its data characters the text, C and K kept in the raw characters,
// and the Full ASCII text an "ascii" reading when it fits.
const SymbologyUnit& Unit();

} // namespace quintrel::code93
