#include "engine/BmpRead.h"

#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quintrel {

void PrintTo(const TRect& Rect, std::ostream* Out)
{
    *Out << "{" << Rect.Left << ", " << Rect.Top << ", " << Rect.Right << ", " << Rect.Bottom << "}";
}

namespace {

using testing::DrawWithZint;
using testing::MonoPage;

// The Area a read must give a symbol blitted at X, Y: from its first black column to
// the column after its last one, from the row above its bars (row 0 at most) to the
// row below them.
TRect BarsArea(const MonoPage& Symbol, std::int32_t X, std::int32_t Y)
{
    std::int32_t MinX = Symbol.Width(), MaxX = -1, MinY = Symbol.Height(), MaxY = -1;
    for (std::int32_t y = 0; y < Symbol.Height(); ++y)
        for (std::int32_t x = 0; x < Symbol.Width(); ++x)
            if (Symbol.Black(x, y)) {
                MinX = std::min(MinX, x);
                MaxX = std::max(MaxX, x);
                MinY = std::min(MinY, y);
                MaxY = std::max(MaxY, y);
            }
    return {X + MinX, std::max(Y + MinY - 1, 0), X + MaxX + 1, Y + MaxY + 1};
}

ScanSettings SettingsFor(Symbology Type)
{
    ScanSettings Settings;
    Settings.Symbology = Type;
    return Settings;
}

std::vector<std::string> DataOf(const ReadResult& Result)
{
    std::vector<std::string> Data;
    for (std::int32_t i = 0; i < Result.Codes.Count; ++i) Data.push_back(Result.Codes.Items[static_cast<std::size_t>(i)].Data);
    return Data;
}

struct SymbolCase {
    std::string Name;
    std::string ZintType;
    std::string ZintData;
    std::vector<std::string> ZintArgs;
    Symbology Type;
    std::string Data;
    bool CheckValid;
};

void PrintTo(const SymbolCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<SymbolCase> SymbolCases = {
    {"I2of5WithCheckDigit", "C25INTER", "1234567", {"--vers=1"}, syI2of5, "12345670", true},
    {"I2of5WithoutCheckDigit", "C25INTER", "1234", {}, syI2of5, "1234", false},
    {"Code39WithoutCheck", "CODE39", "CODE39", {}, syCode39, "CODE39", false},
    {"Code39WithMod43Check", "CODE39", "CODE39", {"--vers=1"}, syCode39, "CODE39W", true},
    // A standard Code 32 symbol: six base-32 digits, all of them part of the number.
    {"Code32", "CODE32", "12345678", {}, syPharmaCode, "123456788", true},
    {"Code32WithWrongCheckDigit", "CODE39", "3PRM8P", {}, syPharmaCode, "123456789", false},
    // Any other text loses its first character before the conversion.
    {"PharmaTextAfterLeadingCharacter", "CODE39", "A3PRM8N", {}, syPharmaCode, "123456788", true},
    {"PharmaSixCharactersNotAllDigits", "CODE39", "A3PRM8", {}, syPharmaCode, "3858024", false},
    {"PharmaBadDigitAfterFirstCharacter", "CODE39", "1A2345", {}, syPharmaCode, "-1", false},
};

class SymbolReadTest : public ::testing::TestWithParam<std::tuple<SymbolCase, bool>> {};

TEST_P(SymbolReadTest, ReadsDataCheckAndExactArea)
{
    const auto& [Case, BlackIsOne] = GetParam();
    const MonoPage Symbol = DrawWithZint(Case.ZintType, Case.ZintData, Case.ZintArgs);
    MonoPage Page(Symbol.Width() + 60, 160);
    Page.Blit(Symbol, 25, 20);

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(BlackIsOne), SettingsFor(Case.Type));

    ASSERT_EQ(Result.Codes.Count, 1);
    const FoundCode& Code = Result.Codes.Items[0];
    EXPECT_EQ(Code.Data, Case.Data);
    EXPECT_EQ(Code.CheckValid, Case.CheckValid);
    EXPECT_EQ(Code.Area, BarsArea(Symbol, 25, 20));
    ASSERT_EQ(Result.Bands.size(), 1u);
    EXPECT_EQ(Result.Bands[0], (CodeBand{32, 38}));  // the first band that crosses the bars
}

INSTANTIATE_TEST_SUITE_P(BothPaletteOrders, SymbolReadTest,
                         ::testing::Combine(::testing::ValuesIn(SymbolCases), ::testing::Bool()),
                         [](const auto& Info) {
                             return std::get<0>(Info.param).Name +
                                    (std::get<1>(Info.param) ? "_BlackIsOne" : "_BlackIsZero");
                         });

// Two codes on the same rows, each with its quiet zones: the second candidate begins
// where the first code's Area ends, and touching is no overlap.
TEST(ReadEndToEndTest, FindsCodesSideBySideInOneBand)
{
    const MonoPage First = DrawWithZint("CODE39", "LEFT");
    const MonoPage Second = DrawWithZint("CODE39", "RIGHT");
    MonoPage Page(First.Width() + Second.Width(), 100);
    Page.Blit(First, 0, 0);
    Page.Blit(Second, First.Width(), 0);

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(syCode39));

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"LEFT", "RIGHT"}));
    ASSERT_EQ(Result.Bands.size(), 2u);
    EXPECT_EQ(Result.Bands[0], Result.Bands[1]);
    EXPECT_EQ(Result.Codes.Items[0].Area, BarsArea(First, 0, 0));
    EXPECT_EQ(Result.Codes.Items[1].Area, BarsArea(Second, First.Width(), 0));
}

TEST(ReadEndToEndTest, FindsACodeCrossedBySeveralBandsOnce)
{
    const MonoPage Symbol = DrawWithZint("C25INTER", "00123457", {"--height=40"});
    MonoPage Page(Symbol.Width() + 10, 200);
    Page.Blit(Symbol, 5, 20);  // bars on rows 20 to 99: bands 35 and 67 cross them

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(syI2of5));

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"00123457"}));
    EXPECT_EQ(Result.Codes.Items[0].Area, (TRect{5 + 20, 19, 5 + Symbol.Width() - 20, 100}));
    EXPECT_EQ(Result.Bands, (std::vector<CodeBand>{{32, 38}}));
}

// A code cut by a white row on a band's centre is measured with no height, blocks
// nothing, and the next band that crosses it finds it again.
TEST(ReadEndToEndTest, CodeWithoutHeightIsFoundAgain)
{
    MonoPage Page = DrawWithZint("CODE39", "TWICE");
    Page.FillRect(0, 3, Page.Width(), 4, false);

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(syCode39));

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"TWICE", "TWICE"}));
    const TRect Bars = BarsArea(Page, 0, 0);
    EXPECT_EQ(Result.Codes.Items[0].Area, (TRect{Bars.Left, 3, Bars.Right, 3}));
    EXPECT_EQ(Result.Codes.Items[1].Area, (TRect{Bars.Left, 3, Bars.Right, 100}));
    EXPECT_EQ(Result.Bands, (std::vector<CodeBand>{{0, 6}, {32, 38}}));
}

TEST(ReadEndToEndTest, StopsAtMaxCodes)
{
    const MonoPage First = DrawWithZint("CODE39", "ONE");
    const MonoPage Second = DrawWithZint("CODE39", "TWO");
    MonoPage Page(First.Width() + Second.Width(), 200);
    Page.Blit(First, 0, 0);
    Page.Blit(Second, First.Width(), 0);
    Page.Blit(Second, 0, 100);
    ScanSettings Settings = SettingsFor(syCode39);
    Settings.MaxCodes = 1;

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), Settings);

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"ONE"}));
    EXPECT_EQ(Result.Bands.size(), 1u);
}

TEST(ReadEndToEndTest, MinLenAboveMaxLenFindsNothing)
{
    ScanSettings Settings = SettingsFor(syCode39);
    Settings.MinLen = 4;
    Settings.MaxLen = 3;

    const ReadResult Result = ReadBmpBytes(DrawWithZint("CODE39", "ABC").ToBmp(), Settings);

    EXPECT_EQ(Result.Codes.Count, 0);
    EXPECT_TRUE(Result.Bands.empty());
}

// A black margin that runs from the last bar to the picture's right edge makes the stop
// pattern end on the band's last element: the Area reaches the edge, and no further.
TEST(ReadEndToEndTest, CodeEndingOnThePictureEdge)
{
    struct EdgeCase {
        std::string ZintType;
        std::string Data;
        Symbology Type;
    };
    for (const EdgeCase& Case : {EdgeCase{"CODE39", "EDGE", syCode39}, EdgeCase{"C25INTER", "123455", syI2of5}}) {
        const MonoPage Symbol = DrawWithZint(Case.ZintType, Case.Data);
        const TRect Bars = BarsArea(Symbol, 0, 0);
        MonoPage Page(Bars.Right + 37, 100);
        Page.Blit(Symbol, 0, 0);
        Page.FillRect(Bars.Right, 0, Page.Width(), Page.Height());

        const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(Case.Type));

        EXPECT_EQ(DataOf(Result), (std::vector<std::string>{Case.Data})) << Case.ZintType;
        EXPECT_EQ(Result.Codes.Items[0].Area, (TRect{Bars.Left, 0, Page.Width(), 100})) << Case.ZintType;
    }
}

// A candidate that does not decode ends alone: the code after it in the band is found.
TEST(ReadEndToEndTest, FailedCandidateLeavesTheRestOfTheBand)
{
    const MonoPage Other = DrawWithZint("C25INTER", "1234");
    const MonoPage Wanted = DrawWithZint("CODE39", "AFTER");
    MonoPage Page(Other.Width() + Wanted.Width(), 100);
    Page.Blit(Other, 0, 0);
    Page.Blit(Wanted, Other.Width(), 0);

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(syCode39));

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"AFTER"}));
}

// More than 1024 quiet zones in one band before the code: every separator is kept.
TEST(ReadEndToEndTest, KeepsEverySeparatorOfABand)
{
    constexpr std::int32_t Groups = 1100;
    constexpr std::int32_t GroupWidth = 26;  // bar 2, space 2, bar 2, space 20
    const MonoPage Symbol = DrawWithZint("CODE39", "LATE");
    MonoPage Page(Groups * GroupWidth + Symbol.Width(), 7);
    for (std::int32_t g = 0; g < Groups; ++g) {
        Page.FillRect(g * GroupWidth, 0, g * GroupWidth + 2, 7);
        Page.FillRect(g * GroupWidth + 4, 0, g * GroupWidth + 6, 7);
    }
    Page.Blit(Symbol, Groups * GroupWidth, 0);

    const ReadResult Result = ReadBmpBytes(Page.ToBmp(), SettingsFor(syCode39));

    EXPECT_EQ(DataOf(Result), (std::vector<std::string>{"LATE"}));
}

} // namespace
} // namespace quintrel
