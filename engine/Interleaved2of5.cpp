/*
 * Interleaved 2 of 5 table and helpers. A symbol's data elements alternate bar and space: the bars
 * spell one digit and the spaces the next, five elements each. SplitBarsAndSpaces separates the
 * two streams, InterleaveDigits merges the digits read from them back in order, and
 * I2of5CheckValid tests the weighted modulo 10 check.
 */
#include "Interleaved2of5.h"

#include "SymbolRows.h"

#include <algorithm>

namespace quintrel {
namespace {

// Five elements per digit, all bars or all spaces, two of them wide.
constexpr std::array<SpelledRow, 10> I2of5Rows = {{
    {'1', 17, "wnnnw", 1}, {'2', 9, "nwnnw", 2},  {'3', 24, "wwnnn", 3}, {'4', 5, "nnwnw", 4},
    {'5', 20, "wnwnn", 5}, {'6', 12, "nwwnn", 6}, {'7', 3, "nnnww", 7},  {'8', 18, "wnnwn", 8},
    {'9', 10, "nwnwn", 9}, {'0', 6, "nnwwn", 0},
}};
static_assert(PatternsMatchSpellings(I2of5Rows, 5, 2));
static_assert(PatternsAndCharactersDistinct(I2of5Rows));

constexpr std::int32_t I2of5OddWeight = 3;
constexpr std::int32_t I2of5Modulus = 10;

} // namespace

constexpr std::array<SymbolEntry, 10> I2of5Table = ToSymbolTable(I2of5Rows);

void SplitBarsAndSpaces(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t Stop,
                        ElementSequence& Bars, ElementSequence& Spaces)
{
    Bars.clear();
    Spaces.clear();
    const std::int64_t First = std::max<std::int64_t>(Start, 0);
    const std::int64_t Last = std::min<std::int64_t>(Stop, static_cast<std::int64_t>(Classes.size()) - 1);
    if (Last >= First) {
        Bars.reserve(static_cast<std::size_t>((Last - First) / 2 + 1));
        Spaces.reserve(static_cast<std::size_t>((Last - First) / 2 + 1));
    }
    // Parity counts from Start, not from the clamped First. Example: Start 0 to Stop 9 gives bars
    // 0, 2, 4, 6, 8 and spaces 1, 3, 5, 7, 9.
    for (std::int64_t e = First; e <= Last; ++e)
        ((e - Start) % 2 == 0 ? Bars : Spaces).push_back(Classes[static_cast<std::size_t>(e)]);
}

std::string InterleaveDigits(const std::string& BarDigits, std::int32_t BarDigitCount, const std::string& SpaceDigits)
{
    // A negative count reads as 0. With BarDigits "135", SpaceDigits "24" and a count of 3, Pairs
    // is 2 and the text is "1234".
    const std::size_t Pairs =
        std::min({static_cast<std::size_t>(std::max(BarDigitCount, 0)), BarDigits.size(), SpaceDigits.size()});
    std::string Text;
    Text.reserve(2 * Pairs);
    for (std::size_t i = 0; i < Pairs; ++i) {
        Text += BarDigits[i];
        Text += SpaceDigits[i];
    }
    return Text;
}

bool I2of5CheckValid(const std::string& Text)
{
    if (Text.empty()) return false;
    // Weights 3, 1, 3, ... from the first digit; sums kept modulo 10.
    std::int32_t Total = 0;
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
        const std::int32_t Weight = i % 2 == 0 ? I2of5OddWeight : 1;
        Total = (Total + Weight * ValueByCharacter(Text[i], I2of5Table)) % I2of5Modulus;
    }
    // Taking the remainder again makes a total of 0 give check 0 rather than 10. Example: for
    // "1236", 3×1 + 1×2 + 3×3 = 14, so the total is 4, the check is 6, and the text is valid.
    const std::int32_t Check = (I2of5Modulus - Total) % I2of5Modulus;
    return CharacterByValue(Check, I2of5Table) == Text.back();
}

} // namespace quintrel
