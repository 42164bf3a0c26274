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

namespace quintrel::code128 {

// Symbol character values with a meaning of their own.
inline constexpr std::uint8_t Fnc1 = 102;
inline constexpr std::uint8_t StartA = 103;
inline constexpr std::uint8_t StartB = 104;
inline constexpr std::uint8_t StartC = 105;
inline constexpr std::uint8_t Stop = 106;

// Every character is three bars and three spaces over eleven modules; the stop adds a
// final bar of two.
inline constexpr std::size_t CharacterElements = SixElements;
inline constexpr std::size_t StopElements = 7;
inline constexpr float CharacterModules = 11;

// The six widths, in modules, of the character of each value (the stop's first six).
std::span<const std::uint8_t, CharacterElements> Pattern(std::uint8_t Value);

// The value of the six elements from First on, decided by their four edge-to-similar-edge
// distances against the character's own width, which ink spread and erosion leave as
// printed: nothing when no value fits them clearly. Module is the code's module width so
// far: a character far wider or narrower than eleven of them is not one of the code's.
std::optional<std::uint8_t> ReadCharacter(const LineElements& Line, std::size_t First, float Module);

// The module width of a start character (A, B or C) at First with a quiet zone before it
// and, after it, two characters a symbol may hold there: data or check, then data, check
// or the stop.
std::optional<float> StartModule(const LineElements& Line, std::size_t First);

// A symbol read along a line from quiet zone to quiet zone, its check character holding.
struct LineSymbol {
    std::vector<std::uint8_t> Values;  // the start character first, the check character last
    std::size_t First = 0;             // the start character's first bar
    std::size_t Last = 0;              // the stop's final bar
};

// The symbol whose start character begins at element First: each character read against
// a module width that follows the code along, so that a slow change of scale (a little
// perspective) does not throw it off; at most MostValues characters between start and stop.
std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostValues);

// The mod-103 check over a symbol's values, start first and check character last.
bool CheckHolds(std::span<const std::uint8_t> Values);

// What a symbol's values say.
struct SymbolText {
    std::string Data;  // 8-bit text; a GS (0x1D) for every FNC1 but a leading one
    bool Gs1 = false;  // an FNC1 right after the start character: a GS1-128 symbol
};

// The text of a symbol's values (start first, check character last), reading sets A, B
// and C with their shifts and code changes, and FNC4 as the high half of Latin-1; FNC2
// and FNC3 carry no text. Nothing for values no symbol holds there.
std::optional<SymbolText> DecodeValues(std::span<const std::uint8_t> Values);

// The values as characters, one a value: the symbol as its bars encode it.
std::string RawValues(std::span<const std::uint8_t> Values);

// Code 128 and GS1-128 for the reads: a GS1-128 symbol is gs1-128 when the types name it
// and code128 otherwise, its hri then dropped; any other symbol is code128.
const SymbologyUnit& Unit();

} // namespace quintrel::code128
