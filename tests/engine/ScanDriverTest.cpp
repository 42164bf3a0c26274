#include "engine/ScanDriver.h"

#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::BmpLayout;
using testing::DrawWithZint;
using testing::MonoPage;

// A window stand-in that logs every call a read makes of it.
class RecordingHost : public ScanHost {
public:
    struct Overlay {
        std::int32_t FirstRow;
        std::int32_t LastRow;
        TRect Area;
        std::string Data;
    };

    RecordingHost(std::vector<std::uint8_t> Bmp, ScanSettings Settings) : bmp_(std::move(Bmp)), settings_(Settings) {}

    std::uint32_t TickCount() override
    {
        Calls.push_back("TickCount");
        return Ticks.at(nextTick_++);
    }
    void ClearResults() override { Calls.push_back("ClearResults"); }
    std::span<const std::uint8_t> WritePictureAsBmp(std::vector<std::uint8_t>&) override
    {
        Calls.push_back("WritePictureAsBmp");
        return bmp_;
    }
    ScanSettings ReadSettings() override
    {
        Calls.push_back("ReadSettings");
        return settings_;
    }
    void DisableRead() override { Calls.push_back("DisableRead"); }
    void DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                         const std::string& Data) override
    {
        Calls.push_back("DrawCodeOverlay");
        Overlays.push_back({FirstRow, LastRow, Area, Data});
    }
    void ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs) override
    {
        Calls.push_back("ReportResults");
        Reported.assign(Codes.Items.begin(), Codes.Items.begin() + Codes.Count);
        ReportedElapsedMs = ElapsedMs;
    }

    std::vector<std::uint32_t> Ticks = {1000, 1250};
    std::vector<std::string> Calls;
    std::vector<Overlay> Overlays;
    std::vector<FoundCode> Reported;
    std::uint32_t ReportedElapsedMs = 0;

private:
    std::vector<std::uint8_t> bmp_;
    ScanSettings settings_;
    std::size_t nextTick_ = 0;
};

ScanSettings Code39Settings()
{
    ScanSettings Settings;
    Settings.Symbology = syCode39;
    return Settings;
}

// zint's Code 39 of Text with bars Rows high (an even number), its top-left corner at X, Y.
struct PlacedText {
    std::string Text;
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Rows = 100;
};

MonoPage Code39Page(std::int32_t Width, std::int32_t Height, const std::vector<PlacedText>& Codes)
{
    MonoPage Page(Width, Height);
    for (const PlacedText& Code : Codes)
        Page.Blit(DrawWithZint("CODE39", Code.Text, {"--height=" + std::to_string(Code.Rows / 2)}), Code.X, Code.Y);
    return Page;
}

// Elements painted from column 0 over every row: positive widths are bars, negative spaces.
MonoPage ElementPage(const std::vector<std::int32_t>& Widths, std::int32_t Height)
{
    std::int32_t Width = 0;
    for (const std::int32_t W : Widths) Width += W < 0 ? -W : W;
    MonoPage Page(Width, Height);
    std::int32_t X = 0;
    for (const std::int32_t W : Widths) {
        if (W > 0) Page.FillRect(X, 0, X + W, Height);
        X += W < 0 ? -W : W;
    }
    return Page;
}

TEST(ScanReadTest, CallsTheHostInTheOrderOfARead)
{
    RecordingHost Host(Code39Page(300, 60, {{"QUINT", 10, 0}}).ToBmp(), Code39Settings());

    ScanRead(Host);

    const std::vector<std::string> Expected = {"TickCount",   "ClearResults",    "WritePictureAsBmp",
                                               "ReadSettings", "DisableRead",     "DrawCodeOverlay",
                                               "TickCount",   "ReportResults"};
    EXPECT_EQ(Host.Calls, Expected);
    ASSERT_EQ(Host.Reported.size(), 1u);
    ASSERT_EQ(Host.Overlays.size(), 1u);
    EXPECT_EQ(Host.Reported[0].Data, "QUINT");
    EXPECT_EQ(Host.Overlays[0].Data, "QUINT");
    EXPECT_EQ(Host.Overlays[0].Area, Host.Reported[0].Area);
    EXPECT_EQ(Host.Overlays[0].FirstRow, 0);
    EXPECT_EQ(Host.Overlays[0].LastRow, 6);
    EXPECT_EQ(Host.ReportedElapsedMs, 250u);
}

TEST(ScanReadTest, ElapsedTimeIsRightAcrossACounterWrap)
{
    RecordingHost Host(MonoPage(40, 20).ToBmp(), Code39Settings());
    Host.Ticks = {0xFFFFFF00u, 0x00000010u};

    ScanRead(Host);

    EXPECT_EQ(Host.ReportedElapsedMs, 0x110u);
}

// The band centres of a 100-row picture with head size 3 and step 32 are rows 3, 35 and
// 67; rows 71 to 99 are never scanned. Each code below is crossed by one band only.
TEST(ScanReadTest, BandsWalkDownByMovingStepWhileTheWholeBandFits)
{
    const MonoPage Page =
        Code39Page(300, 100, {{"AAA", 10, 0, 20}, {"BBB", 10, 25, 20}, {"CCC", 10, 55, 18}, {"DDD", 10, 74, 26}});
    RecordingHost Host(Page.ToBmp(), Code39Settings());

    ScanRead(Host);

    ASSERT_EQ(Host.Overlays.size(), 3u);
    const std::vector<std::pair<std::int32_t, std::int32_t>> ExpectedRows = {{0, 6}, {32, 38}, {64, 70}};
    const std::vector<std::string> ExpectedData = {"AAA", "BBB", "CCC"};
    for (std::size_t i = 0; i < Host.Overlays.size(); ++i) {
        EXPECT_EQ(Host.Overlays[i].FirstRow, ExpectedRows[i].first) << i;
        EXPECT_EQ(Host.Overlays[i].LastRow, ExpectedRows[i].second) << i;
        EXPECT_EQ(Host.Overlays[i].Data, ExpectedData[i]) << i;
    }
}

struct BandFitCase {
    std::string Name;
    std::int32_t PictureHeight;
    std::int32_t HeadSize;
    std::size_t ExpectedCodes;
};

void PrintTo(const BandFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BandFitTest : public ::testing::TestWithParam<BandFitCase> {};

// A code over the whole picture is found only when a band of 2 x HeadSize + 1 rows fits
// and is tall enough to have a threshold above 0.
TEST_P(BandFitTest, FindsTheCodeOnlyWhenAUsableBandFits)
{
    const BandFitCase& Case = GetParam();
    ScanSettings Settings = Code39Settings();
    Settings.HeadSize = Case.HeadSize;
    RecordingHost Host(Code39Page(300, Case.PictureHeight, {{"FIT", 10, -10}}).ToBmp(), Settings);

    ScanRead(Host);

    EXPECT_EQ(Host.Reported.size(), Case.ExpectedCodes);
    EXPECT_EQ(Host.Calls.back(), "ReportResults");
    const bool Disabled = std::find(Host.Calls.begin(), Host.Calls.end(), "DisableRead") != Host.Calls.end();
    EXPECT_EQ(Disabled, Case.ExpectedCodes > 0);
}

INSTANTIATE_TEST_SUITE_P(ScanReadTest, BandFitTest,
                         ::testing::Values(BandFitCase{"HeadSizeZeroHasThresholdZero", 60, 0, 0},
                                           BandFitCase{"PictureOfTwoHeadSizesHasNoBand", 6, 3, 0},
                                           BandFitCase{"OneRowMoreFitsABand", 7, 3, 1}),
                         [](const auto& Info) { return Info.param.Name; });

// A band of 5 rows has a largest count of 5, and half of it goes to the even 2, not 3:
// bars that cover only 2 of the band's rows still count.
TEST(ScanReadTest, BarThresholdRoundsHalfToEven)
{
    const MonoPage Symbol = DrawWithZint("CODE39", "EVEN");
    MonoPage Page(Symbol.Width() + 40, 5);
    Page.Blit(Symbol, 0, 3);
    Page.FillRect(Symbol.Width() + 20, 0, Symbol.Width() + 40, 5);  // a blob over every row
    ScanSettings Settings = Code39Settings();
    Settings.HeadSize = 2;
    RecordingHost Host(Page.ToBmp(), Settings);

    ScanRead(Host);

    ASSERT_EQ(Host.Reported.size(), 1u);
    EXPECT_EQ(Host.Reported[0].Data, "EVEN");
    // Its centre row 2 holds no bar, so the measured Area has no height.
    EXPECT_EQ(Host.Reported[0].Area.Top, 2);
    EXPECT_EQ(Host.Reported[0].Area.Bottom, 2);
}

// Interleaved 2 of 5 with its stop one digit after the start: the digit's elements do
// not split into whole digits, the text is empty, and nothing is recorded.
TEST(ScanReadTest, EmptyTextRecordsNothing)
{
    const MonoPage Page = ElementPage({-30, 2, -2, 2, -2, 5, -2, 2, -2, 5, -5, 2, -30, 10}, 7);
    ScanSettings Settings;
    Settings.Symbology = syI2of5;
    Settings.MinLen = 1;
    RecordingHost Host(Page.ToBmp(), Settings);

    ScanRead(Host);

    EXPECT_TRUE(Host.Reported.empty());
    EXPECT_TRUE(Host.Overlays.empty());
    EXPECT_EQ(Host.Calls.back(), "ReportResults");
}

std::vector<std::uint8_t> NotABitmap()
{
    std::vector<std::uint8_t> Bytes = MonoPage(16, 16).ToBmp();
    Bytes[0] = 'X';
    return Bytes;
}

std::vector<std::uint8_t> BlankBmp(std::int32_t Width, std::uint16_t BitCount)
{
    BmpLayout Layout;
    Layout.Width = Width;
    Layout.Height = 10;
    Layout.BitCount = BitCount;
    return BmpBuilder(Layout).Bytes();
}

struct FailingReadCase {
    std::string Name;
    std::vector<std::uint8_t> Bmp;
    std::string Message;
};

void PrintTo(const FailingReadCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FailingReadTest : public ::testing::TestWithParam<FailingReadCase> {};

// Errors of the picture and its profiles end the read: they leave ScanRead with their
// message, and nothing is reported.
TEST_P(FailingReadTest, EndsTheReadWithoutReport)
{
    const FailingReadCase& Case = GetParam();
    RecordingHost Host(Case.Bmp, Code39Settings());

    try {
        ScanRead(Host);
        FAIL() << "the read went through";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), Case.Message);
    }

    ASSERT_GE(Host.Calls.size(), 3u);
    EXPECT_EQ(Host.Calls[1], "ClearResults");
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "ReportResults"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ScanReadTest, FailingReadTest,
    ::testing::Values(FailingReadCase{"NotABitmap", NotABitmap(), "Invalid bitmap file !"},
                      FailingReadCase{"WidthZero", BlankBmp(0, 1), "Invalid histo size"},
                      // No bits per pixel: the profile has no column to cover the width with.
                      FailingReadCase{"ZeroBitsPerPixel", BlankBmp(64, 0), "Invalid histo size"}),
    [](const auto& Info) { return Info.param.Name; });

TEST(ScanReadTest, MovingStepBelowOneEndsTheReadInsteadOfHanging)
{
    ScanSettings Settings = Code39Settings();
    Settings.MovingStep = 0;
    RecordingHost Host(BlankBmp(64, 1), Settings);

    EXPECT_THROW(ScanRead(Host), Exception);
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "ReportResults"), 0);
}

class ThrowingHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void DrawCodeOverlay(std::int32_t, std::int32_t, const TRect&, const std::string&) override
    {
        throw std::runtime_error("window gone");
    }
};

TEST(ScanReadTest, HostErrorsPassUnchanged)
{
    ThrowingHost Host(Code39Page(600, 60, {{"ONE", 10, 0}, {"TWO", 300, 0}}).ToBmp(), Code39Settings());

    EXPECT_THROW(ScanRead(Host), std::runtime_error);

    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "DisableRead"), 1);
    EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "ReportResults"), 0);
}

} // namespace
} // namespace quintrel
