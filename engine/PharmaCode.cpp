/*
 * PharmaCode numbers. PharmaDigitValue maps a character to its place in PharmaAlphabet and throws
 * outside it. PharmaTextToNumber adds those values as base-32 digits from the right and turns the
 * throw into -1. PharmaNumberCheckValid tests the last of nine decimal digits, and Code32Form
 * prints nine digits after an A.
 */
#include "PharmaCode.h"

#include "dibunit/Exception.h"

#include <string>

namespace quintrel {
namespace {

constexpr std::uint32_t PharmaBase = 32;
constexpr std::size_t PharmaNumberDigits = 9;

constexpr char ToUpperAscii(char Character)
{
    return Character >= 'a' && Character <= 'z' ? static_cast<char>(Character - 'a' + 'A') : Character;
}

// The sum of the digits of 2 × Digit, for the even-positioned digits of the check.
constexpr std::int32_t DoubledDigitSum(std::int32_t Digit) { return (2 * Digit) % 10 + (2 * Digit) / 10; }

} // namespace

std::int32_t PharmaDigitValue(char Character)
{
    // Only ASCII lower case is folded: 'b' reads as 'B' (10), while 'a' folds to 'A', which the
    // alphabet lacks, and so throws.
    const std::size_t Position = PharmaAlphabet.find(ToUpperAscii(Character));
    if (Position == std::string_view::npos) throw Exception("Bad Pharmacode Digit !");
    return static_cast<std::int32_t>(Position);
}

std::int32_t PharmaTextToNumber(const std::string& Text)
{
    // Weights and sums wrap at 32 bits: from the eighth digit from the right on, the weight is 0.
    std::uint32_t Number = 0;
    std::uint32_t Weight = 1;
    try {
        for (auto Digit = Text.rbegin(); Digit != Text.rend(); ++Digit) {
            // Example: "1B" gives 10 × 1 + 1 × 32 = 42.
            Number += static_cast<std::uint32_t>(PharmaDigitValue(*Digit)) * Weight;
            Weight *= PharmaBase;
        }
    } catch (const Exception&) {
        return -1;
    }
    return static_cast<std::int32_t>(Number);
}

bool PharmaNumberCheckValid(std::int32_t Number)
{
    if (Number < 0) return false;
    std::string Digits = std::to_string(Number);
    if (Digits.size() < PharmaNumberDigits) Digits.insert(0, PharmaNumberDigits - Digits.size(), '0');
    std::int32_t Total = 0;
    // Even positions count as they are and odd positions through DoubledDigitSum. Example: 1230
    // pads to 000001230; 1 doubled is 2, plus 2, plus 3 doubled is 6, for a total of 10, whose
    // last digit 0 matches.
    for (std::size_t i = 0; i + 1 < PharmaNumberDigits; ++i) {
        const std::int32_t Digit = Digits[i] - '0';
        Total += i % 2 == 0 ? Digit : DoubledDigitSum(Digit);
    }
    return Digits[PharmaNumberDigits - 1] - '0' == Total % 10;
}

std::string Code32Form(std::int32_t Number)
{
    if (Number < 0) return {};
    std::string Digits = std::to_string(Number);
    if (Digits.size() > PharmaNumberDigits) return {};
    // Example: 42 gives "A000000042".
    return "A" + std::string(PharmaNumberDigits - Digits.size(), '0') + Digits;
}

} // namespace quintrel
