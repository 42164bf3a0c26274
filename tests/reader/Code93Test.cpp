#include "reader/symbologies/Code93.h"
#include "tests/engine/DrawnSymbols.h"
#include "tests/reader/SymbolsOnLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::MiddleRowRuns;
using testing::Stretched;
using testing::WithInkSpread;

const std::string Code93Zint = "25";
constexpr std::size_t MostValues = 100;

// Every symbol a line holds, from whichever bar it starts at.
std::vector<code93::LineSymbol> SymbolsOn(const RunList& Runs)
{
    return testing::EverySymbolOn<code93::LineSymbol>(
        Runs, [](const LineElements& Line, std::size_t First) { return code93::ReadLine(Line, First, MostValues); });
}

struct DrawnCase {
    const char* Name;
    std::string Input;
    std::vector<std::string> Args;
    std::string Data;                     // the shift characters as a to d
    std::optional<std::string> FullAscii;
};

// zint writes every character outside the 43 as a Full ASCII pair.
const std::vector<DrawnCase>& DrawnCases()
{
    static const std::vector<DrawnCase> cases = {
        {"digits and capitals to I", "0123456789ABCDEFGHI", {}, "0123456789ABCDEFGHI", std::nullopt},
        {"capitals from J and the signs", "JKLMNOPQRSTUVWXYZ-. $/+%", {}, "JKLMNOPQRSTUVWXYZ-. $/+%", std::nullopt},
        {"lower case and punctuation", "Code 93!", {}, "CdOdDdE 93cA", "Code 93!"},
        {"control characters", "A\\tB\\x01", {"--esc"}, "AaIBaA", "A\tB\x01"},
        {"the signs of the percent shift", "@[`{", {}, "bVbKbWbP", "@[`{"},
        {"one character", "7", {}, "7", std::nullopt},
    };
    return cases;
}

// Each symbol read from a row of zint's drawing at 4 pixels a module, as printed and with 1
// and 2 pixels of ink spread and erosion: the distances between like edges do not move.
TEST(Code93, ReadsZintSymbolsWithInkSpreadAndErosion)
{
    for (const DrawnCase& drawn : DrawnCases()) {
        std::vector<std::string> args = drawn.Args;
        args.push_back("--scale=2");
        const RunList runs = MiddleRowRuns(DrawWithZint(Code93Zint, drawn.Input, args));
        for (const std::int32_t spread : {0, 1, 2, -1, -2}) {
            SCOPED_TRACE(std::string(drawn.Name) + ", spread " + std::to_string(spread));
            const std::vector<code93::LineSymbol> symbols = SymbolsOn(WithInkSpread(runs, spread));
            ASSERT_EQ(symbols.size(), 1u);
            const std::vector<std::uint8_t>& values = symbols.front().Values;
            EXPECT_EQ(code93::Data(values), drawn.Data);
            // C and K are in the raw characters only.
            EXPECT_EQ(code93::Characters(values).substr(0, drawn.Data.size()), drawn.Data);
            EXPECT_EQ(code93::Characters(values).size(), drawn.Data.size() + 2);
            EXPECT_EQ(code93::FullAscii(values), drawn.FullAscii);
        }
    }
}

// At 2 to 6 pixels a module, and at 4 stretched as a slanted photo stretches a code.
TEST(Code93, FollowsTheModuleAlongTheCode)
{
    const std::string text = "QUINTREL-93 0123456789";
    // Rounding a stretch to whole pixels would move the edges of two-pixel modules by a quarter.
    const std::vector<std::pair<std::string, double>> cases = {{"1", 0}, {"1.5", 0}, {"3", 0}, {"2", 0.15}, {"2", -0.12}};
    for (const auto& [scale, growth] : cases) {
        SCOPED_TRACE("scale " + scale + ", growth " + std::to_string(growth));
        const RunList runs = MiddleRowRuns(DrawWithZint(Code93Zint, text, {"--scale=" + scale}));
        const std::vector<code93::LineSymbol> symbols = SymbolsOn(Stretched(runs, growth));
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(code93::Data(symbols.front().Values), text);
    }
}

// The elements of the character at First replaced by Value's at the same module width.
RunList WithCharacter(RunList Runs, std::size_t First, std::uint8_t Value)
{
    std::int32_t width = 0;
    for (std::size_t i = 0; i < code93::CharacterElements; ++i) width += std::abs(Runs[First + i]);
    const std::int32_t module = width / 9;
    const auto pattern = code93::Pattern(Value);
    for (std::size_t i = 0; i < code93::CharacterElements; ++i)
        Runs[First + i] = (i % 2 == 0 ? 1 : -1) * module * pattern[i];
    return Runs;
}

// C and K are both mandatory: a changed data character, C or K leaves no symbol.
TEST(Code93, RejectsASymbolWhoseCheckFails)
{
    const RunList runs = MiddleRowRuns(DrawWithZint(Code93Zint, "CHECK", {"--scale=2"}));
    // Quiet zone, start, five characters, C, K, stop with its termination bar, quiet zone.
    ASSERT_EQ(runs.size(), 1 + 6 * 8 + 7 + 1);
    const std::vector<code93::LineSymbol> drawn = SymbolsOn(runs);
    ASSERT_EQ(drawn.size(), 1u);
    const std::vector<std::uint8_t>& values = drawn.front().Values;
    ASSERT_EQ(values.size(), 7u);
    const auto at = [](std::size_t Character) { return 1 + 6 * (Character + 1); };
    const auto other = [](std::uint8_t Value) { return static_cast<std::uint8_t>((Value + 1) % code93::FirstShift); };
    for (const std::size_t changed : {2, 5, 6}) {
        SCOPED_TRACE(changed);
        EXPECT_TRUE(SymbolsOn(WithCharacter(runs, at(changed), other(values[changed]))).empty());
        // The replacement itself is not the fault.
        EXPECT_EQ(SymbolsOn(WithCharacter(runs, at(changed), values[changed])).size(), 1u);
    }
}

// Lines that look like bars but hold no Code 93: a ruler, stripes, other symbologies, and a
// Code 93 backwards, cut short or without its quiet zones.
TEST(Code93, FindsNothingInLinesThatTemptAFalseRead)
{
    std::vector<std::pair<std::string, RunList>> lines = testing::BarsWithoutACode();
    lines.emplace_back("Code 39", MiddleRowRuns(DrawWithZint("8", "CODE-93")));
    lines.emplace_back("Code 128", MiddleRowRuns(DrawWithZint("20", "CODE93")));
    lines.emplace_back("Codabar", MiddleRowRuns(DrawWithZint("18", "A40156B")));
    lines.emplace_back("EAN-13", MiddleRowRuns(DrawWithZint("13", "501234567890")));
    lines.emplace_back("Interleaved 2 of 5", MiddleRowRuns(DrawWithZint("3", "12345678901234")));
    const RunList code = MiddleRowRuns(DrawWithZint(Code93Zint, "CUT SHORT"));
    lines.emplace_back("backwards", RunList(code.rbegin(), code.rend()));
    RunList cut(code.begin(), code.end() - 8);
    cut.back() = -40;
    lines.emplace_back("without its stop", cut);
    RunList tight = code;
    tight.front() = -8;
    lines.emplace_back("a quiet zone of four modules", tight);
    tight = code;
    tight.back() = -8;
    lines.emplace_back("a quiet zone of four modules after it", tight);
    for (const auto& [name, runs] : lines) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolsOn(runs).empty());
    }
}

// Full ASCII on values zint does not draw: every shift must start a pair of the table.
TEST(Code93, ReadsFullAsciiOnlyWhenEveryShiftStartsAPair)
{
    constexpr std::uint8_t A = 10;
    constexpr std::uint8_t P = 25;
    constexpr std::uint8_t U = 30;
    constexpr std::uint8_t Dollar = 39;
    constexpr std::uint8_t ShiftDollar = 43;
    constexpr std::uint8_t ShiftPercent = 44;
    constexpr std::uint8_t ShiftSlash = 45;
    constexpr std::uint8_t ShiftPlus = 46;
    const std::vector<std::pair<std::vector<std::uint8_t>, std::optional<std::string>>> cases = {
        {{Dollar, A}, std::nullopt},  // the plain $ begins no pair
        {{ShiftDollar, A, A}, "\x01" "A"},
        {{ShiftPercent, U}, std::string(1, '\0')},
        {{ShiftSlash, A, ShiftSlash, P}, std::nullopt},  // (/) only before A to O and Z
        {{ShiftPlus, 1}, std::nullopt},
        {{A, ShiftPlus}, std::nullopt},
        {{ShiftPlus, ShiftPlus, A}, std::nullopt},
    };
    for (const auto& [data, ascii] : cases) {
        SCOPED_TRACE(code93::Characters(data));
        std::vector<std::uint8_t> values = data;
        values.insert(values.end(), {0, 0});  // C and K, which the reading leaves out
        EXPECT_EQ(code93::FullAscii(values), ascii);
    }
}

} // namespace
} // namespace quintrel
