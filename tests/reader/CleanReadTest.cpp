#include "quintrel/Quintrel.h"

#include "reader/BitColumns.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::MonoPage;

// A page held as packed rows, with the view a caller would make of it.
class PackedPage {
public:
    explicit PackedPage(const MonoPage& Page) : page_(Page), bytes_(Page.PackedRows(true)) {}

    ImageView View() const
    {
        return {bytes_.data(), page_.Width(), page_.Height(), page_.PackedStride(), PixelFormat::Mono1};
    }

private:
    const MonoPage& page_;
    std::vector<std::uint8_t> bytes_;
};

std::vector<Barcode> Read(const MonoPage& Page, const ReaderOptions& Options)
{
    return ReadBarcodes(PackedPage(Page).View(), Options);
}

ReaderOptions CleanOptions(BarcodeTypes Types, Orientations Rotate = Orientations::All())
{
    ReaderOptions options = ReaderOptions::Fast();
    options.Types = Types;
    options.Rotate = Rotate;
    options.MaxCodes = 20;
    options.MovingStep = 8;
    return options;
}

// The first and last black column and row of a symbol blitted at X, Y.
Rect BarsBox(const MonoPage& Symbol, std::int32_t X, std::int32_t Y)
{
    Rect box{Symbol.Width(), Symbol.Height(), -1, -1};
    for (std::int32_t y = 0; y < Symbol.Height(); ++y)
        for (std::int32_t x = 0; x < Symbol.Width(); ++x)
            if (Symbol.Black(x, y)) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return {box.Left + X, box.Top + Y, box.Right + X, box.Bottom + Y};
}

// The area covers the bars and at most the one row or column of paper the measure
// counts past them on each side.
void ExpectAreaHugs(const Rect& Area, const Rect& Bars)
{
    EXPECT_LE(Area.Left, Bars.Left);
    EXPECT_LE(Area.Top, Bars.Top);
    EXPECT_GE(Area.Right, Bars.Right);
    EXPECT_GE(Area.Bottom, Bars.Bottom);
    EXPECT_GE(Area.Left, Bars.Left - 1);
    EXPECT_GE(Area.Top, Bars.Top - 1);
    EXPECT_LE(Area.Right, Bars.Right + 1);
    EXPECT_LE(Area.Bottom, Bars.Bottom + 1);
}

// The three types that each take a Code 32 symbol as pharma.
const BarcodeTypes WindowTypes = BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Code39 | BarcodeType::Pharma;

struct TurnCase {
    const char* ZintType;
    const char* Data;
    BarcodeType Type;
    const char* Text;
    const char* Code32;
};

// zint turns each symbol clockwise; the read names the clockwise turn that makes it
// upright again, and gives the area in the page as it is.
TEST(CleanRead, FindsEachSymbologyInEveryOrientation)
{
    const TurnCase cases[] = {
        {"CODE39", "TURN-39", BarcodeType::Code39, "TURN-39", ""},
        {"C25INTER", "24681357", BarcodeType::I2of5, "24681357", ""},
        {"CODE32", "12345678", BarcodeType::Pharma, "123456788", "A123456788"},
    };
    for (const TurnCase& c : cases)
        for (const int drawn : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(c.Data) + " drawn at " + std::to_string(drawn));
            const MonoPage symbol = DrawWithZint(c.ZintType, c.Data, {"--rotate=" + std::to_string(drawn)});
            MonoPage page(500, 420);
            page.FillRect(10, 10, 490, 13);  // a rule, which holds no code
            page.Blit(symbol, 37, 41);
            const std::vector<Barcode> found = Read(page, CleanOptions(WindowTypes));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].Type, c.Type);
            EXPECT_EQ(found[0].Text, c.Text);
            EXPECT_EQ(found[0].Code32, c.Code32);
            EXPECT_EQ(found[0].Orientation, (360 - drawn) % 360);
            ExpectAreaHugs(found[0].Area, BarsBox(symbol, 37, 41));
        }
}

// One read of a page that mixes symbologies finds each under its own type.
TEST(CleanRead, ReadsSeveralSymbologiesInOneSweep)
{
    MonoPage page(700, 500);
    page.Blit(DrawWithZint("C25INTER", "0011223344"), 10, 10);
    page.Blit(DrawWithZint("CODE39", "MIXED"), 300, 10);
    page.Blit(DrawWithZint("CODE32", "00001234", {"--rotate=90"}), 40, 200);
    std::vector<std::pair<BarcodeType, std::string>> read;
    for (const Barcode& code : Read(page, CleanOptions(WindowTypes))) read.emplace_back(code.Type, code.Text);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::pair<BarcodeType, std::string>>{
                        {BarcodeType::I2of5, "0011223344"}, {BarcodeType::Code39, "MIXED"}, {BarcodeType::Pharma, "12346"}}));
}

struct ReadingCase {
    const char* Name;
    const char* ZintType;
    std::vector<std::string> ZintArgs;
    const char* Data;
    BarcodeTypes Types;
    bool Found;
    BarcodeType Type;
    const char* Text;  // null: not looked at
    bool CheckValid;
    std::vector<Reading> Readings;
};

// A Code 39 symbol is code39 with its readings beside; a reading is its type and text
// only when named, and a symbol it does not fit is never reported as it.
TEST(CleanRead, GivesACode39SymbolTheReadingsThatFitIt)
{
    const BarcodeTypes every = BarcodeTypes::All();
    const BarcodeTypes plain = BarcodeType::Code39;
    const BarcodeTypes ascii = BarcodeType::Code39Ascii;
    const BarcodeTypes pzn = BarcodeType::Pzn;
    const BarcodeTypes pharma = BarcodeType::Pharma;
    const ReadingCase cases[] = {
        {"Code32Beside", "CODE32", {}, "12345678", every, true, BarcodeType::Code39, "3PRM8N", false,
         {{"code32", "A123456788"}}},
        {"Code32Named", "CODE32", {}, "12345678", plain | pharma, true, BarcodeType::Pharma, "123456788", true,
         {{"code32", "A123456788"}}},
        {"PlainIsNeverPharma", "CODE39", {"--vers=1"}, "QUINTREL-39", pharma, false, {}, "", false, {}},
        {"PlainBesidePharma", "CODE39", {"--vers=1"}, "QUINTREL-39", plain | pharma, true, BarcodeType::Code39,
         "QUINTREL-39L", true, {}},
        {"Pzn8Beside", "PZN", {}, "1234562", every, true, BarcodeType::Code39, "-12345626", false,
         {{"pzn", "12345626"}}},
        {"Pzn8Named", "PZN", {}, "1234562", pzn, true, BarcodeType::Pzn, "12345626", true, {{"pzn", "12345626"}}},
        {"FullAsciiBeside", "EXCODE39", {}, "Hello, World!", every, true, BarcodeType::Code39, nullptr, false,
         {{"ascii", "Hello, World!"}}},
        {"FullAsciiNamed", "EXCODE39", {}, "Hello, World!", plain | ascii, true, BarcodeType::Code39Ascii,
         "Hello, World!", false, {{"ascii", "Hello, World!"}}},
        // The check character is printed, and read as the peers read it.
        {"FullAsciiWithCheck", "EXCODE39", {"--vers=1"}, "ab", ascii, true, BarcodeType::Code39Ascii, "abH", true,
         {{"ascii", "abH"}}},
        {"PairsInPlainText", "CODE39", {}, "S/N-0042", every, true, BarcodeType::Code39, "S/N-0042", true,
         {{"ascii", "S.-0042"}}},
        {"PlainTextHasNoAsciiReading", "CODE39", {}, "PLAIN-1", every, true, BarcodeType::Code39, "PLAIN-1", false, {}},
        {"PlainTextDroppedWhenOnlyFullAsciiAsked", "CODE39", {}, "PLAIN-1", ascii, false, {}, "", false, {}},
        {"CheckedPlainText", "CODE39", {"--vers=1"}, "CODE39", plain, true, BarcodeType::Code39, "CODE39W", true, {}},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MonoPage page(1000, 200);
        page.Blit(DrawWithZint(c.ZintType, c.Data, c.ZintArgs), 20, 40);
        ReaderOptions options = CleanOptions(c.Types, Orientations::Of(0));
        options.MaxLen = 40;
        const std::vector<Barcode> found = Read(page, options);
        ASSERT_EQ(found.size(), c.Found ? 1u : 0u);
        if (!c.Found) continue;
        EXPECT_EQ(found[0].Type, c.Type);
        if (c.Text != nullptr) EXPECT_EQ(found[0].Text, c.Text);
        EXPECT_EQ(found[0].CheckValid, c.CheckValid);
        EXPECT_EQ(found[0].Readings, c.Readings);
        EXPECT_FALSE(found[0].Raw.empty());
    }
}

// The window's read cuts a code longer than Max Len to its first digits; a clean read
// reports it whole or not at all.
TEST(CleanRead, NeverReportsAPrefixOfALongerCode)
{
    MonoPage page(600, 160);
    page.Blit(DrawWithZint("C25INTER", "1234567890123456"), 10, 30);
    const ReaderOptions window = ReaderOptions::Window();
    const std::vector<Barcode> cut = Read(page, window);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].Text, "12345678901234");

    ReaderOptions strict = window;
    strict.Method = ReadMethod::Fast;
    EXPECT_TRUE(Read(page, strict).empty());
    strict.MaxLen = 16;
    const std::vector<Barcode> whole = Read(page, strict);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].Text, "1234567890123456");
}

// Every band of a dense sweep crosses the code: it is still one result, whose area
// covers what each band saw.
TEST(CleanRead, OneCodeCrossedByManyBandsIsOneResult)
{
    const MonoPage symbol = DrawWithZint("C25INTER", "12345670");
    MonoPage page(400, 200);
    page.Blit(symbol, 30, 30);
    ReaderOptions window = ReaderOptions::Window();
    window.MovingStep = 1;
    EXPECT_GT(Read(page, window).size(), 1u);  // the window lists it again from a band above its bars

    ReaderOptions strict = window;
    strict.Method = ReadMethod::Fast;
    const std::vector<Barcode> found = Read(page, strict);
    ASSERT_EQ(found.size(), 1u);
    // Even the band centred just above the bars measures the code from its own rows.
    ExpectAreaHugs(found[0].Area, BarsBox(symbol, 30, 30));
}

TEST(CleanRead, MaxCodesCountsTheResultsOfAllOrientations)
{
    MonoPage page(700, 700);
    page.Blit(DrawWithZint("CODE39", "UPPER"), 10, 10);
    page.Blit(DrawWithZint("CODE39", "DOWN", {"--rotate=180"}), 300, 10);
    page.Blit(DrawWithZint("CODE39", "SIDE", {"--rotate=90"}), 10, 300);
    ReaderOptions options = CleanOptions(BarcodeType::Code39);
    options.MaxCodes = 2;
    EXPECT_EQ(Read(page, options).size(), 2u);
    options.MaxCodes = 3;
    EXPECT_EQ(Read(page, options).size(), 3u);
}

// The band that reads a code turned a quarter clockwise comes to it through the paper
// beside a code found upright before it: the segment reaching into that code's place
// still gets read.
TEST(CleanRead, ACodeWhoseSegmentReachesIntoACodeFoundIsRead)
{
    MonoPage page(500, 800);
    page.Blit(DrawWithZint("CODE39", "UPRIGHT"), 10, 600);
    page.Blit(DrawWithZint("CODE39", "SIDE", {"--rotate=270"}), 60, 20);
    std::vector<std::string> texts;
    for (const Barcode& code : Read(page, CleanOptions(BarcodeType::Code39, Orientations::Of(0) | Orientations::Of(90))))
        texts.push_back(code.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"UPRIGHT", "SIDE"}));
}

// A code with print close beside it has no quiet zone: the window's read still takes
// it, a clean read does not.
TEST(CleanRead, NeedsTenNarrowWidthsOfQuietZoneOnBothSides)
{
    const MonoPage symbol = DrawWithZint("CODE39", "QUIET", {"--scale=1"});  // narrow bars of 2 pixels
    const Rect bars = BarsBox(symbol, 30, 30);
    for (const int gap : {14, 26}) {
        SCOPED_TRACE(gap);
        MonoPage page(500, 200);
        page.Blit(symbol, 30, 30);
        page.FillRect(bars.Right + gap, bars.Top, bars.Right + gap + 30, bars.Bottom);
        ReaderOptions options = ReaderOptions::Window();
        options.Types = BarcodeType::Code39;
        ASSERT_EQ(Read(page, options).size(), 1u);
        options.Method = ReadMethod::Fast;
        EXPECT_EQ(Read(page, options).size(), gap >= 20 ? 1u : 0u);
    }
}

// Speckle on the same rows pulls a band's one estimate of narrow and wide widths off the
// code's, so that the code's elements are misjudged or it is cut at its wide ones: the
// stretch between its quiet zones is classified again against its own widths.
TEST(CleanRead, ReadsACodeBesideSpeckleOnItsRows)
{
    for (const char* scale : {"--scale=2", "--scale=2.5"}) {
        SCOPED_TRACE(scale);
        const MonoPage symbol = DrawWithZint("C25INTER", "89704769", {scale});
        MonoPage page(1400, 400);
        std::mt19937 random(3);
        for (std::int32_t y = 0; y < page.Height(); ++y)
            for (std::int32_t x = 0; x < 700; ++x) page.SetBlack(x, y, random() % 2 == 0);
        page.Blit(symbol, 760, 60);
        ReaderOptions options = ReaderOptions::Window();
        options.Method = ReadMethod::Fast;
        const std::vector<Barcode> found = Read(page, options);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Text, "89704769");
        ExpectAreaHugs(found[0].Area, BarsBox(symbol, 760, 60));
    }
}

// Noise and print hold no code in any orientation.
TEST(CleanRead, FindsNothingInNoiseOrPrint)
{
    std::mt19937 random(42);
    for (const int percent : {5, 30, 50}) {
        MonoPage page(1200, 900);
        for (std::int32_t y = 0; y < page.Height(); ++y)
            for (std::int32_t x = 0; x < page.Width(); ++x)
                page.SetBlack(x, y, static_cast<int>(random() % 100) < percent);
        ReaderOptions options = CleanOptions(BarcodeTypes::All());
        options.MovingStep = 16;
        EXPECT_TRUE(Read(page, options).empty()) << percent << "% black";
    }
}

// Gathering columns into rows is a transposition: the strip's rows hold the columns.
TEST(BitColumns, GatheredColumnsAreThePicturesColumns)
{
    std::mt19937 random(7);
    MonoPage page(77, 45);
    for (std::int32_t y = 0; y < page.Height(); ++y)
        for (std::int32_t x = 0; x < page.Width(); ++x) page.SetBlack(x, y, random() % 2 == 1);
    const std::vector<std::uint8_t> bytes = page.PackedRows(true, 3);
    const BitRows rows{bytes.data(), page.PackedStride(3), page.Width(), page.Height(), (page.Width() + 7) / 8};
    ColumnStrip strip;
    for (const auto& [first, count] : {std::pair{0, 1}, std::pair{5, 13}, std::pair{60, 17}, std::pair{0, 77}}) {
        strip.Gather(rows, first, count);
        const BitRows gathered = strip.Rows();
        ASSERT_EQ(gathered.Height, count);
        ASSERT_EQ(gathered.Width, page.Height());
        for (std::int32_t c = 0; c < count; ++c)
            for (std::int32_t y = 0; y < page.Height(); ++y)
                ASSERT_EQ((gathered.Row(c)[y / 8] >> (7 - y % 8)) & 1, page.Black(first + c, y) ? 1 : 0)
                    << "column " << first + c << " row " << y;
        EXPECT_EQ(CountColumnBits(rows, first, 3, 40), CountSpanBits(gathered, 3, 0, 38));
    }
}

} // namespace
} // namespace quintrel
