#include "reader/symbologies/Ean.h"
#include "tests/engine/DrawnSymbols.h"
#include "tests/reader/EanDigits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::WithEanDigit;
using testing::MiddleRowRuns;
using testing::WithInkSpread;

// EAN-13 and EAN-8, UPC-A and UPC-E in zint's numbering.
const std::string EanZint = "13";
const std::string UpcAZint = "34";
const std::string UpcEZint = "37";

// Every symbol a line holds, from whichever bar it starts at.
std::vector<ean::LineSymbol> SymbolsOn(const RunList& Runs)
{
    const LineElements line = LineElements::FromRuns(Runs);
    std::vector<ean::LineSymbol> symbols;
    for (std::size_t first = 1; first < line.Size(); ++first)
        if (std::optional<ean::LineSymbol> symbol = ean::ReadLine(line, first)) symbols.push_back(std::move(*symbol));
    return symbols;
}

RunList Drawn(const std::string& Zint, const std::string& Input)
{
    return MiddleRowRuns(DrawWithZint(Zint, Input, {"--scale=2", "--quietzones"}));
}

struct DrawnCase {
    const char* Name;
    std::string Zint;
    std::string Input;  // zint adds the check digit
    ean::Type Kind;
    std::string Data;
    std::string Raw;
    std::string UpcA;  // a UPC-E's expansion
};

const std::vector<DrawnCase>& DrawnCases()
{
    using enum ean::Type;
    static const std::vector<DrawnCase> cases = {
        {"EAN-13", EanZint, "400638133393", Ean13, "4006381333931", "4006381333931", ""},
        {"EAN-13 of a book", EanZint, "978030640615", Ean13, "9780306406157", "9780306406157", ""},
        {"EAN-13 with every leading parity", EanZint, "590123412345", Ean13, "5901234123457", "5901234123457", ""},
        {"EAN-13, 2-digit add-on", EanZint, "400638133393+12", Ean13, "4006381333931 12", "4006381333931 12", ""},
        {"EAN-13, 5-digit add-on", EanZint, "978030640615+52495", Ean13, "9780306406157 52495", "9780306406157 52495", ""},
        {"EAN-8", EanZint, "9638507", Ean8, "96385074", "96385074", ""},
        {"EAN-8, 2-digit add-on", EanZint, "9638507+07", Ean8, "96385074 07", "96385074 07", ""},
        {"UPC-A", UpcAZint, "03600029145", UpcA, "036000291452", "0036000291452", ""},
        {"UPC-A, 5-digit add-on", UpcAZint, "03600029145+90000", UpcA, "036000291452 90000", "0036000291452 90000", ""},
        {"UPC-E ending in 1", UpcEZint, "0425261", UpcE, "04252614", "04252614", "042100005264"},
        {"UPC-E ending in 3", UpcEZint, "0123453", UpcE, "01234531", "01234531", "012300000451"},
        {"UPC-E ending in 4", UpcEZint, "0123464", UpcE, "01234640", "01234640", "012340000060"},
        {"UPC-E ending in 7", UpcEZint, "0123457", UpcE, "01234572", "01234572", "012345000072"},
        {"UPC-E of number system 1", UpcEZint, "1234565", UpcE, "12345656", "12345656", "123456000056"},
        {"UPC-E, 2-digit add-on", UpcEZint, "0123450+99", UpcE, "01234505 99", "01234505 99", "012000003455"},
        {"UPC-E, 5-digit add-on", UpcEZint, "1425262+12345", UpcE, "14252620 12345", "14252620 12345", "142200005260"},
    };
    return cases;
}

// Each symbol read from a row of zint's drawing, as printed and with 1 and 2 pixels of ink
// spread and erosion at 4 pixels a module: the distances between like edges do not move,
// and the bars of 1 and 7, 2 and 8 are measured less the spread of the start guard.
TEST(Ean, ReadsZintSymbolsWithInkSpreadAndErosion)
{
    for (const DrawnCase& drawn : DrawnCases()) {
        const RunList runs = Drawn(drawn.Zint, drawn.Input);
        for (const std::int32_t spread : {0, 1, 2, -1, -2}) {
            SCOPED_TRACE(std::string(drawn.Name) + ", spread " + std::to_string(spread));
            const std::vector<ean::LineSymbol> symbols = SymbolsOn(WithInkSpread(runs, spread));
            ASSERT_EQ(symbols.size(), 1u);
            EXPECT_EQ(symbols.front().Kind, drawn.Kind);
            EXPECT_EQ(ean::Data(symbols.front()), drawn.Data);
            EXPECT_EQ(ean::Raw(symbols.front()), drawn.Raw);
            if (drawn.Kind == ean::Type::UpcE) EXPECT_EQ(ean::ExpandUpcE(symbols.front().Digits), drawn.UpcA);
        }
    }
}

// A changed check digit or data digit fails the check: no symbol. A 5-digit add-on whose
// check fails is left off, and the symbol read without it.
TEST(Ean, RejectsWhatItsCheckDigitDoesNotHold)
{
    using ean::Set;
    // Quiet zone, start guard, six digits, middle guard, six digits (the check digit last).
    const RunList ean13 = Drawn(EanZint, "400638133393");
    const std::size_t check = 1 + 3 + 24 + 5 + 20;
    EXPECT_TRUE(SymbolsOn(WithEanDigit(ean13, check, Set::R, 2)).empty());
    EXPECT_TRUE(SymbolsOn(WithEanDigit(ean13, 1 + 3 + 24 + 5, Set::R, 4)).empty());  // 3 read as 4
    EXPECT_TRUE(SymbolsOn(WithEanDigit(ean13, 1 + 3, Set::G, 0)).empty());        // the second digit's set changed
    EXPECT_EQ(SymbolsOn(WithEanDigit(ean13, check, Set::R, 1)).size(), 1u);        // as drawn: the replacement is no fault
    // A UPC-E's check digit lies in its digits' sets: one set changed, and no check holds.
    const RunList upcE = Drawn(UpcEZint, "0425261");
    EXPECT_TRUE(SymbolsOn(WithEanDigit(upcE, 1 + 3, Set::L, 4)).empty());

    const RunList withAddOn = Drawn(EanZint, "400638133393+12345");
    const std::vector<ean::LineSymbol> read = SymbolsOn(withAddOn);
    ASSERT_EQ(read.size(), 1u);
    // The add-on's last digit, 5, after its guard and four digits with their delineators.
    const std::size_t lastAddOnDigit = read.front().Last - 3;
    const std::vector<ean::LineSymbol> changed = SymbolsOn(WithEanDigit(withAddOn, lastAddOnDigit, Set::L, 6));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(ean::Data(changed.front()), "4006381333931");
}

// Lines that look like bars but hold no EAN or UPC: a ruler, stripes, other symbologies, an
// EAN-13 read from its end, cut short, or without its quiet zone.
TEST(Ean, FindsNothingInLinesThatTemptAFalseRead)
{
    std::vector<std::pair<std::string, RunList>> lines = testing::BarsWithoutACode();
    lines.emplace_back("Code 128", MiddleRowRuns(DrawWithZint("20", "5012345678900")));
    lines.emplace_back("Code 39", MiddleRowRuns(DrawWithZint("8", "400638133393")));
    lines.emplace_back("Interleaved 2 of 5", MiddleRowRuns(DrawWithZint("3", "40063813339314")));
    const RunList code = Drawn(EanZint, "400638133393");
    lines.emplace_back("EAN-13 from its end", RunList(code.rbegin(), code.rend()));
    RunList cut(code.begin(), code.end() - 8);
    cut.back() = -60;
    lines.emplace_back("EAN-13 without its end", cut);
    RunList tight = code;
    tight.front() = -8;
    lines.emplace_back("a quiet zone of two modules", tight);
    for (const auto& [name, runs] : lines) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolsOn(runs).empty());
    }
}

} // namespace
} // namespace quintrel
