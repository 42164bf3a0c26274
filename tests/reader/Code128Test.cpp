#include "reader/symbologies/Code128.h"
#include "reader/symbologies/Gs1.h"
#include "tests/engine/DrawnSymbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::MiddleRowRuns;
using testing::Stretched;
using testing::WithInkSpread;

// Code 128 and GS1-128 in zint's numbering.
const std::string Code128Zint = "20";
const std::string Gs1Zint = "16";

constexpr std::size_t MostValues = 200;

// Every symbol a line holds, from whichever bar it starts at.
std::vector<code128::LineSymbol> SymbolsOn(const LineElements& Line)
{
    std::vector<code128::LineSymbol> symbols;
    for (std::size_t first = 1; first < Line.Size(); ++first)
        if (std::optional<code128::LineSymbol> symbol = code128::ReadLine(Line, first, MostValues))
            symbols.push_back(std::move(*symbol));
    return symbols;
}

std::optional<code128::SymbolText> ReadRuns(const RunList& Runs)
{
    const std::vector<code128::LineSymbol> symbols = SymbolsOn(LineElements::FromRuns(Runs));
    if (symbols.size() != 1) return std::nullopt;
    return code128::DecodeValues(symbols.front().Values);
}

struct DrawnCase {
    const char* Name;
    std::string Zint;  // zint's type
    std::string Input;
    std::vector<std::string> Args;
    std::string Data;  // what the symbol says: a GS for every FNC1 but the leading one
    bool Gs1;
    std::optional<std::string> Hri;
};

// The printable characters from First to Last: zint draws at most 60 symbol characters.
std::string Printable(char First, char Last)
{
    std::string text;
    for (char c = First; c <= Last; ++c) text += c;
    return text;
}

std::string PairsOfDigits(int First, int Last)
{
    std::string digits;
    for (int pair = First; pair <= Last; ++pair) digits += std::to_string(pair / 10) + std::to_string(pair % 10);
    return digits;
}

const std::vector<DrawnCase>& DrawnCases()
{
    static const std::vector<DrawnCase> cases = {
        // Set B holds every printable character: values 0 to 95 of the table.
        {"printable characters to O", Code128Zint, Printable(' ', 'O'), {}, Printable(' ', 'O'), false, {}},
        {"printable characters from P", Code128Zint, Printable('P', '~'), {}, Printable('P', '~'), false, {}},
        // Set C holds every pair of digits: values 0 to 99 again, as set C reads them.
        {"pairs of digits to 49", Code128Zint, PairsOfDigits(0, 49), {}, PairsOfDigits(0, 49), false, {}},
        {"pairs of digits from 50", Code128Zint, PairsOfDigits(50, 99), {}, PairsOfDigits(50, 99), false, {}},
        {"control characters in set A", Code128Zint, "AB\\tCD\\x01\\x1f_", {"--esc"}, "AB\tCD\x01\x1f_", false, {}},
        {"a shift from B to A", Code128Zint, "abc\\tdef", {"--esc"}, "abc\tdef", false, {}},
        {"a shift from A to B", Code128Zint, "\\t\\nx\\r\\n", {"--esc"}, "\t\nx\r\n", false, {}},
        {"code changes B, C, B", Code128Zint, "AB1234567890cd", {}, "AB1234567890cd", false, {}},
        {"a long set C run", Code128Zint, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         {}, "12345678901234567890123456789012345678901234567890123456789012345678901234567890", false, {}},
        {"FNC4 before one character", Code128Zint, "Caf\xc3\xa9", {}, "Caf\xe9", false, {}},
        {"FNC4 latched for a run", Code128Zint, "x\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9y", {},
         "x\xe9\xe9\xe9\xe9\xe9y", false, {}},
        {"GS1: fixed fields", Gs1Zint, "[01]09501101530003[17]261231", {}, "010950110153000317261231", true,
         "(01)09501101530003(17)261231"},
        {"GS1: FNC1 after a variable field", Gs1Zint, "[10]AB12[17]261231[21]x-1", {},
         "10AB12\x1d" "1726123121x-1", true, "(10)AB12(17)261231(21)x-1"},
        {"GS1: a wrong GTIN check digit", Gs1Zint, "[01]09501101530004", {"--gs1nocheck"}, "0109501101530004", true,
         std::nullopt},
    };
    return cases;
}

// Each symbol read from a row of zint's drawing, as printed and with 1 and 2 pixels of ink
// spread and erosion at 4 pixels a module: the distances between like edges do not move.
TEST(Code128, ReadsZintSymbolsWithInkSpreadAndErosion)
{
    for (const DrawnCase& drawn : DrawnCases()) {
        std::vector<std::string> args = drawn.Args;
        args.push_back("--scale=2");
        const RunList runs = MiddleRowRuns(DrawWithZint(drawn.Zint, drawn.Input, args));
        for (const std::int32_t spread : {0, 1, 2, -1, -2}) {
            SCOPED_TRACE(std::string(drawn.Name) + ", spread " + std::to_string(spread));
            const std::optional<code128::SymbolText> text = ReadRuns(WithInkSpread(runs, spread));
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(text->Data, drawn.Data);
            EXPECT_EQ(text->Gs1, drawn.Gs1);
            EXPECT_EQ(drawn.Gs1 ? gs1::HumanReadable(text->Data) : std::nullopt, drawn.Hri);
        }
    }
}

// Stretched as a slanted photo stretches a code: its module widths follow along it.
TEST(Code128, FollowsTheModuleAlongTheCode)
{
    const std::string text = "Quintrel 128 / 0123456789";
    const RunList runs = MiddleRowRuns(DrawWithZint(Code128Zint, text, {"--scale=2"}));
    for (const double growth : {0.0, 0.15, -0.12}) {
        SCOPED_TRACE(growth);
        const std::optional<code128::SymbolText> read = ReadRuns(Stretched(runs, growth));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Data, text);
    }
}

// The elements of one character replaced by another value's at the same module width.
RunList WithCharacter(RunList Runs, std::size_t First, std::uint8_t Value)
{
    std::int32_t width = 0;
    for (std::size_t i = 0; i < code128::CharacterElements; ++i) width += std::abs(Runs[First + i]);
    const std::int32_t module = width / 11;
    const auto pattern = code128::Pattern(Value);
    for (std::size_t i = 0; i < code128::CharacterElements; ++i)
        Runs[First + i] = (i % 2 == 0 ? 1 : -1) * module * pattern[i];
    return Runs;
}

// A changed check character or data character fails the mandatory check: no symbol at all.
TEST(Code128, RejectsASymbolWhoseCheckFails)
{
    const RunList runs = MiddleRowRuns(DrawWithZint(Code128Zint, "CHECK", {"--scale=2"}));
    // Quiet zone, start, five characters, check, stop, quiet zone.
    ASSERT_EQ(runs.size(), 1 + 6 * 7 + 7 + 1);
    const std::size_t check = 1 + 6 * 6;
    const std::optional<code128::LineSymbol> drawn = code128::ReadLine(LineElements::FromRuns(runs), 1, MostValues);
    ASSERT_TRUE(drawn.has_value());
    const std::uint8_t checkValue = drawn->Values.back();
    const std::uint8_t otherValue = static_cast<std::uint8_t>((checkValue + 1) % 103);
    EXPECT_TRUE(SymbolsOn(LineElements::FromRuns(WithCharacter(runs, check, otherValue))).empty());
    EXPECT_TRUE(SymbolsOn(LineElements::FromRuns(WithCharacter(runs, 1 + 6 * 2, drawn->Values[2] ^ 1))).empty());
    // The values left as they are read again: the replacement itself is not the fault.
    EXPECT_EQ(SymbolsOn(LineElements::FromRuns(WithCharacter(runs, check, checkValue))).size(), 1u);
}

// A start pattern counts as a guard when two characters a symbol may hold there follow it:
// data or check, then data, check or the stop; another start after it is print.
TEST(Code128, CountsAStartAsAGuardBeforeTwoCharactersASymbolHolds)
{
    const RunList runs = MiddleRowRuns(DrawWithZint(Code128Zint, "CHECK", {"--scale=2"}));
    const std::size_t first = 1 + 6;
    const std::size_t second = 1 + 6 * 2;
    float startWidth = 0;
    for (std::size_t i = 1; i < first; ++i) startWidth += static_cast<float>(std::abs(runs[i]));
    const struct {
        RunList Runs;
        bool Guard;
    } cases[] = {
        {runs, true},
        {WithCharacter(runs, second, code128::Stop), true},
        {WithCharacter(runs, first, code128::StartB), false},
        {WithCharacter(runs, first, code128::Stop), false},
        {WithCharacter(runs, second, code128::StartC), false},
    };
    for (const auto& [line, guard] : cases) {
        const std::optional<float> module = code128::StartModule(LineElements::FromRuns(line), 1);
        EXPECT_EQ(module.has_value(), guard);
        if (module) EXPECT_NEAR(*module, startWidth / 11, 0.01f);
    }
}

// Lines that look like bars but hold no Code 128: a ruler, stripes, other symbologies,
// and a Code 128 cut short or without its quiet zones.
TEST(Code128, FindsNothingInLinesThatTemptAFalseRead)
{
    std::vector<std::pair<std::string, RunList>> lines = testing::BarsWithoutACode();
    lines.emplace_back("EAN-13", MiddleRowRuns(DrawWithZint("13", "501234567890")));
    lines.emplace_back("UPC-A", MiddleRowRuns(DrawWithZint("34", "01234567890")));
    lines.emplace_back("Code 39", MiddleRowRuns(DrawWithZint("8", "CODE-128")));
    lines.emplace_back("Interleaved 2 of 5", MiddleRowRuns(DrawWithZint("3", "12345678901234")));
    lines.emplace_back("Code 93", MiddleRowRuns(DrawWithZint("25", "CODE128")));
    const RunList code = MiddleRowRuns(DrawWithZint(Code128Zint, "Cut short"));
    RunList cut(code.begin(), code.end() - 8);
    cut.back() = -40;
    lines.emplace_back("without its stop", cut);
    RunList tight = code;
    tight.front() = -8;
    lines.emplace_back("a quiet zone of four modules", tight);
    for (const auto& [name, runs] : lines) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolsOn(LineElements::FromRuns(runs)).empty());
    }
}

struct ValuesCase {
    const char* Name;
    std::vector<std::uint8_t> Values;  // start to the last data character; the check is added
    std::optional<std::string> Data;
    bool Gs1 = false;
};

std::vector<std::uint8_t> WithCheck(std::vector<std::uint8_t> Values)
{
    std::uint32_t sum = Values.front();
    for (std::size_t i = 1; i < Values.size(); ++i) sum += static_cast<std::uint32_t>(i) * Values[i];
    Values.push_back(static_cast<std::uint8_t>(sum % 103));
    return Values;
}

// What zint does not draw: FNC1 inside a plain symbol, FNC2 and FNC3, FNC4 from set A,
// and values that no symbol holds where they stand.
TEST(Code128, DecodesValues)
{
    using namespace code128;
    const std::vector<ValuesCase> cases = {
        {"FNC1 inside a plain symbol", {StartB, 33, Fnc1, 34}, "A\x1d" "B"},
        {"FNC1 leading and inside", {StartC, Fnc1, 12, Fnc1, 34}, "12\x1d" "34", true},
        {"FNC2 and FNC3 carry no text", {StartB, 97, 33, 96, 34}, "AB"},
        {"FNC4 in set A", {StartA, 101, 33, 33}, "\xc1" "A"},
        {"a single FNC4 inside a latched run", {StartB, 100, 100, 33, 100, 33, 33}, "\xc1" "A\xc1"},
        {"a shift is followed by a character", {StartB, 33, 98}, std::nullopt},
        {"a shift before a code change", {StartB, 98, 99, 12}, std::nullopt},
        {"a start inside", {StartB, 33, StartA, 33}, std::nullopt},
        {"only a leading FNC1", {StartC, Fnc1}, std::nullopt},
    };
    for (const ValuesCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::optional<SymbolText> text = DecodeValues(WithCheck(test.Values));
        ASSERT_EQ(text.has_value(), test.Data.has_value());
        if (!text) continue;
        EXPECT_EQ(text->Data, *test.Data);
        EXPECT_EQ(text->Gs1, test.Gs1);
    }
    EXPECT_EQ(RawValues(std::vector<std::uint8_t>{StartB, 33, 0}), std::string("\x68\x21\x00", 3));
}

TEST(Gs1, HumanReadableFormFollowsEachAisRules)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"0109501101530003" "17261231" "10ABC", "(01)09501101530003(17)261231(10)ABC"},
        {"10ABC\x1d" "3103000125", "(10)ABC(3103)000125"},
        {"00095011015300000004" "\x1d" "21A", std::nullopt},  // SSCC check digit wrong
        {"00095011010000000018" "\x1d" "21A", "(00)095011010000000018(21)A"},  // a separator after a fixed field
        {"4140614141000012" "8003" "09501101530003SER", "(414)0614141000012(8003)09501101530003SER"},
        {"0109501101530004", std::nullopt},         // GTIN check digit wrong
        {"010950110153000", std::nullopt},          // GTIN one digit short
        {"1712AB31", std::nullopt},                 // a date of letters
        {"10" + std::string(21, 'A'), std::nullopt},  // a batch longer than 20
        {"10AB\x1d", std::nullopt},                 // a separator ending the string
        {"10A B", std::nullopt},                    // a space is not a GS1 character
        {"0509501101530003", std::nullopt},         // no AI 05
    };
    for (const auto& [elements, hri] : cases) {
        SCOPED_TRACE(elements);
        EXPECT_EQ(gs1::HumanReadable(elements), hri);
    }
    EXPECT_TRUE(gs1::CheckDigitHolds("4006381333931"));
    EXPECT_FALSE(gs1::CheckDigitHolds("4006381333932"));
}

} // namespace
} // namespace quintrel
