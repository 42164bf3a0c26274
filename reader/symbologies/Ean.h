#pragma once

#include "RobustElements.h"
#include "symbologies/SymbologyUnit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintrel::ean {

enum class Type { Ean13, Ean8, UpcA, UpcE };

// Every digit is two bars and two spaces over seven modules.
inline constexpr std::size_t DigitElements = 4;
inline constexpr float DigitModules = 7;

// The digits' three sets: L and G on the left half (G is L reversed, and which of the two a
// digit takes carries a digit of its own), R on the right (L's widths, a bar first).
enum class Set : std::uint8_t { L, G, R };

// The four widths, in modules, of Digit in the set Which.
std::array<std::uint8_t, DigitElements> Pattern(Set Which, std::uint8_t Digit);

// A symbol read along a line from quiet zone to quiet zone, its check digit holding.
struct LineSymbol {
    Type Kind = Type::Ean13;
    // The digits its bars carry: 13 for EAN-13 and UPC-A (its first 0 from the parity),
    // 8 for EAN-8, and UPC-E's number system, six digits and check digit.
    std::string Digits;
    std::string AddOn;      // the 2 or 5 digits of an add-on after it; empty when there is none
    std::size_t First = 0;  // the start guard's first bar
    std::size_t Last = 0;   // the end guard's last bar, or the add-on's when there is one
};

// The module width of a start guard at First with its quiet zone before it and four
// left-half digits after it, when it is 1.5 pixels at least.
std::optional<float> StartModule(const LineElements& Line, std::size_t First);

// The EAN-13, UPC-A, EAN-8 or UPC-E symbol whose start guard begins at element First, and
// the add-on after it when one is there and its parity holds. Each digit is decided by its
// two edge-to-similar-edge distances against its own width, which ink spread leaves as
// printed; the pairs 1 and 7, 2 and 8 that share them by the width of their bars, less the
// ink spread the start guard shows.
std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First);

// The symbol's data as zxing-cpp gives it: UPC-A without the leading 0, and the add-on
// after a space.
std::string Data(const LineSymbol& Symbol);

// The digits as the bars carry them, the add-on after a space.
std::string Raw(const LineSymbol& Symbol);

// The UPC-A that a UPC-E's eight digits stand for.
std::string ExpandUpcE(std::string_view Digits);

// EAN and UPC for the reads. A UPC-A is upca when the types name it and a 13-digit ean13
// otherwise; a UPC-E is upce when they name it and, failing that, the upca it stands for.
// Its readings: a UPC-E's upca, and an add-on's digits.
const SymbologyUnit& Unit();

} // namespace quintrel::ean
