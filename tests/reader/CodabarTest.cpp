#include "reader/symbologies/Codabar.h"
#include "tests/engine/DrawnSymbols.h"
#include "tests/reader/SymbolsOnLine.h"

#include <gtest/gtest.h>

#include <cmath>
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

const std::string CodabarZint = "18";
constexpr std::size_t MostCharacters = 60;

// Every code a line holds, from whichever bar it starts at.
std::vector<codabar::LineSymbol> SymbolsOn(const RunList& Runs)
{
    return testing::EverySymbolOn<codabar::LineSymbol>(
        Runs, [](const LineElements& Line, std::size_t First) { return codabar::ReadLine(Line, First, MostCharacters); });
}

// The runs of zint's drawing at twice its size, narrow elements 4 pixels and wide ones 8,
// with wide elements of 12: a ratio of 3, which printers use too.
RunList WithWideOfThreeNarrow(RunList Runs)
{
    for (std::int32_t& run : Runs)
        if (std::abs(run) == 8) run = run / 2 * 3;
    return Runs;
}

// Every start and stop pair, and every data character, from a row of zint's drawing at 4 pixels
// a narrow element, wide elements of 2 and of 3 narrow ones, as printed and with 1 and 2
// pixels of ink spread and erosion: bars and spaces keep their own narrow and wide widths.
TEST(Codabar, ReadsZintCodesWithInkSpreadAndErosion)
{
    std::vector<std::string> inputs = {"A0123456789B", "C-$:/.+D"};
    for (const char start : std::string("ABCD"))
        for (const char stop : std::string("ABCD")) inputs.push_back(start + std::string("40156") + stop);
    for (const std::string& input : inputs) {
        const RunList drawn = MiddleRowRuns(DrawWithZint(CodabarZint, input, {"--scale=2"}));
        for (const RunList& runs : {drawn, WithWideOfThreeNarrow(drawn)})
            for (const std::int32_t spread : {0, 1, 2, -1, -2}) {
                SCOPED_TRACE(input + ", ratio " + (runs == drawn ? "2" : "3") + ", spread " + std::to_string(spread));
                const std::vector<codabar::LineSymbol> symbols = SymbolsOn(WithInkSpread(runs, spread));
                ASSERT_EQ(symbols.size(), 1u);
                EXPECT_EQ(codabar::Raw(symbols.front()), input);
                EXPECT_EQ(codabar::Data(symbols.front()), input.substr(1, input.size() - 2));
            }
    }
}

// At 1 to 3 times zint's size, and at twice stretched as a slanted photo stretches a code.
TEST(Codabar, FollowsTheWidthsAlongTheCode)
{
    const std::string input = "A0123456789-$:/.+0123456789D";
    // Rounding a stretch to whole pixels would move the edges of two-pixel modules by a quarter.
    const std::vector<std::pair<std::string, double>> cases = {{"1", 0}, {"1.5", 0}, {"3", 0}, {"2", 0.15}, {"2", -0.12}};
    for (const auto& [scale, growth] : cases) {
        SCOPED_TRACE("scale " + scale + ", growth " + std::to_string(growth));
        const RunList runs = MiddleRowRuns(DrawWithZint(CodabarZint, input, {"--scale=" + scale}));
        const std::vector<codabar::LineSymbol> symbols = SymbolsOn(Stretched(runs, growth));
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(codabar::Raw(symbols.front()), input);
    }
}

// The runs with the character Index (0 the start) Factor times as wide.
RunList WithCharacterScaled(RunList Runs, std::size_t Index, double Factor)
{
    const std::size_t first = 1 + Index * (codabar::CharacterElements + 1);
    for (std::size_t i = 0; i < codabar::CharacterElements; ++i)
        Runs[first + i] = static_cast<std::int32_t>(std::lround(Runs[first + i] * Factor));
    return Runs;
}

// Lines that look like bars but hold no Codabar: a ruler, stripes, the narrow and wide
// symbologies beside it and others, and a Codabar backwards, too short, cut short, without
// its quiet zones, or with a character out of step with the rest.
TEST(Codabar, FindsNothingInLinesThatTemptAFalseRead)
{
    std::vector<std::pair<std::string, RunList>> lines = testing::BarsWithoutACode();
    lines.emplace_back("Code 39", MiddleRowRuns(DrawWithZint("8", "CODE-39")));
    lines.emplace_back("Code 39 of digits", MiddleRowRuns(DrawWithZint("8", "0123456789")));
    lines.emplace_back("Interleaved 2 of 5", MiddleRowRuns(DrawWithZint("3", "12345678901234")));
    lines.emplace_back("Code 128", MiddleRowRuns(DrawWithZint("20", "A40156B")));
    lines.emplace_back("Code 93", MiddleRowRuns(DrawWithZint("25", "A40156B")));
    lines.emplace_back("EAN-13", MiddleRowRuns(DrawWithZint("13", "501234567890")));
    lines.emplace_back("two data characters", MiddleRowRuns(DrawWithZint(CodabarZint, "A12B")));
    const RunList code = MiddleRowRuns(DrawWithZint(CodabarZint, "A40156B", {"--scale=2"}));
    lines.emplace_back("backwards", RunList(code.rbegin(), code.rend()));
    RunList cut(code.begin(), code.end() - 9);
    cut.back() = -80;
    lines.emplace_back("without its stop", cut);
    RunList tight = code;
    tight.front() = -16;
    lines.emplace_back("a quiet zone of four narrow widths", tight);
    tight = code;
    tight.back() = -16;
    lines.emplace_back("a quiet zone of four narrow widths after it", tight);
    lines.emplace_back("a character half as wide again", WithCharacterScaled(code, 3, 1.5));
    // At a ratio of 3 the classes of a character this much narrower still fit: its width tells.
    const RunList ratio3 = WithWideOfThreeNarrow(code);
    lines.emplace_back("a character 0.7 as wide, at a ratio of 3", WithCharacterScaled(ratio3, 3, 0.7));
    for (const auto& [name, runs] : lines) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolsOn(runs).empty());
    }
    EXPECT_EQ(SymbolsOn(ratio3).size(), 1u);
    // Three data characters are enough.
    EXPECT_EQ(SymbolsOn(MiddleRowRuns(DrawWithZint(CodabarZint, "A123B"))).size(), 1u);
}

} // namespace
} // namespace quintrel
