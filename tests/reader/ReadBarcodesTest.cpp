/*
 * Checks ReadBarcodes against the window's read of the same page. Pages drawn with zint onto a
 * MonoPage are packed into one-bit rows by Pack and read through an ImageView. WindowResults runs
 * ReadBmpBytes on the page's BMP and turns its codes into Barcode values, so the two lists can be
 * compared once WithoutCode32 clears the fields only the library fills. Further tests read from
 * several threads at once, use the default, fast and Pharma option sets, and check the message
 * given for each refused view and option.
 */
#include "quintrel/Quintrel.h"

#include "engine/BmpRead.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quintrel {
namespace {

using testing::DrawWithZint;
using testing::MonoPage;

// A page packed into rows of one bit per pixel, with the view a caller would make of them.
struct PackedPicture {
    std::vector<std::uint8_t> Bytes;
    std::ptrdiff_t Stride = 0;
    // Points into Bytes at the first byte of the page's top row; for a bottom-up picture that row
    // is stored last.
    const std::uint8_t* Top = nullptr;

    ImageView View(const MonoPage& Page, bool BlackIsOne) const
    {
        // BlackIsOne becomes the view's last argument, 1 or 0; the ImageView test shows that a 2
        // there is refused.
        return {Top, Page.Width(), Page.Height(), Stride, PixelFormat::Mono1, static_cast<std::uint8_t>(BlackIsOne)};
    }
};

// Padding after each row; a negative stride stores the rows bottom row first, as BMP does.
PackedPicture Pack(const MonoPage& Page, bool BlackIsOne, std::int32_t Padding, bool BottomUp)
{
    PackedPicture Picture;
    const std::vector<std::uint8_t> TopDown = Page.PackedRows(BlackIsOne, Padding);
    const std::ptrdiff_t Stride = Page.PackedStride(Padding);
    if (!BottomUp) {
        Picture.Bytes = TopDown;
        Picture.Stride = Stride;
        Picture.Top = Picture.Bytes.data();
        return Picture;
    }
    // Row y of the page goes to stored row Height - 1 - y. For a page 3 rows high with a 10-byte
    // stride, the top row lands at byte 20, and Top points there while the negated stride steps
    // back 10 bytes a row.
    Picture.Bytes.resize(TopDown.size());
    for (std::int32_t y = 0; y < Page.Height(); ++y)
        std::copy_n(TopDown.begin() + y * Stride, Stride, Picture.Bytes.begin() + (Page.Height() - 1 - y) * Stride);
    Picture.Stride = -Stride;
    Picture.Top = Picture.Bytes.data() + (Page.Height() - 1) * Stride;
    return Picture;
}

ScanSettings SettingsOf(const ReaderOptions& Options)
{
    // Types.Single() and MinLen are both dereferenced, so the options must hold one type and a
    // least length. Any type other than I2of5 or Code39 maps to syPharmaCode.
    const BarcodeType Type = *Options.Types.Single();
    return {Options.HeadSize, Options.MovingStep, Options.MaxCodes, *Options.MinLen, Options.MaxLen,
            Type == BarcodeType::I2of5 ? syI2of5 : Type == BarcodeType::Code39 ? syCode39 : syPharmaCode};
}

// What the window's read of the same page reports, in the library's terms.
std::vector<Barcode> WindowResults(const MonoPage& Page, bool BlackIsOne, const ReaderOptions& Options)
{
    // The window reads the page as a BMP file, built with the same BlackIsOne as the packed view.
    const ReadResult Read = ReadBmpBytes(Page.ToBmp(BlackIsOne), SettingsOf(Options));
    std::vector<Barcode> Results;
    for (std::int32_t i = 0; i < Read.Codes.Count; ++i) {
        const FoundCode& Code = Read.Codes.Items[static_cast<std::size_t>(i)];
        Barcode Result;
        Result.Type = *Options.Types.Single();
        Result.Text = Code.Data;
        Result.CheckValid = Code.CheckValid;
        Result.Area = {Code.Area.Left, Code.Area.Top, Code.Area.Right, Code.Area.Bottom};
        // Bands is indexed like Codes, so the i-th band gives the first and last rows of the i-th
        // code.
        Result.BandFirst = Read.Bands[static_cast<std::size_t>(i)].FirstRow;
        Result.BandLast = Read.Bands[static_cast<std::size_t>(i)].LastRow;
        Results.push_back(Result);
    }
    return Results;
}

// Code32 and Raw are the library's own additions: the window shows only the number.
std::vector<Barcode> WithoutCode32(std::vector<Barcode> Results)
{
    for (Barcode& Result : Results) {
        Result.Code32.clear();
        Result.Raw.clear();
    }
    return Results;
}

ReaderOptions OptionsFor(BarcodeType Type)
{
    // Starts from the Window preset and narrows Types to a single type, since the window's read
    // takes only one.
    ReaderOptions Options = ReaderOptions::Window();
    Options.Types = Type;
    return Options;
}

struct SymbolCase {
    const char* ZintType;
    const char* Data;
    BarcodeType Type;
    const char* Text;
    bool CheckValid;
    const char* Code32;
};

TEST(ReadBarcodes, ReadsEachSymbologyAsTheWindowDoes)
{
    const SymbolCase Cases[] = {
        {"C25INTER", "12345670", BarcodeType::I2of5, "12345670", true, ""},
        {"CODE39", "QUINTREL-39", BarcodeType::Code39, "QUINTREL-39", false, ""},
        {"CODE32", "12345678", BarcodeType::Pharma, "123456788", true, "A123456788"},
        {"CODE32", "00001234", BarcodeType::Pharma, "12346", true, "A000012346"},
    };
    for (const SymbolCase& Case : Cases) {
        SCOPED_TRACE(Case.Data);
        // Each code is drawn at 20, 30 on a 420 by 160 page, so clear margin lies on every side of
        // it.
        MonoPage Page(420, 160);
        Page.Blit(DrawWithZint(Case.ZintType, Case.Data), 20, 30);
        const ReaderOptions Options = OptionsFor(Case.Type);
        // Both palette orders must give the same single result and match the window's read of the
        // same page.
        for (const bool BlackIsOne : {true, false}) {
            const PackedPicture Picture = Pack(Page, BlackIsOne, 0, false);
            const std::vector<Barcode> Results = ReadBarcodes(Picture.View(Page, BlackIsOne), Options);
            ASSERT_EQ(Results.size(), 1u);
            EXPECT_EQ(Results[0].Text, Case.Text);
            EXPECT_EQ(Results[0].CheckValid, Case.CheckValid);
            EXPECT_EQ(Results[0].Type, Case.Type);
            EXPECT_EQ(Results[0].Orientation, 0);
            EXPECT_EQ(Results[0].Code32, Case.Code32);
            EXPECT_EQ(WithoutCode32(Results), WindowResults(Page, BlackIsOne, Options));
        }
    }
}

// Pages of clutter and codes, read with random settings: every view of a page, whatever
// its palette order, row padding or row order, gives exactly what the window gives.
TEST(ReadBarcodes, GivesTheWindowsResultsOnGeneratedPagesAndSettings)
{
    const std::vector<std::pair<MonoPage, BarcodeType>> Symbols = {
        {DrawWithZint("C25INTER", "0012345678"), BarcodeType::I2of5},
        {DrawWithZint("C25INTER", "9876", {"--scale=2"}), BarcodeType::I2of5},
        {DrawWithZint("CODE39", "AB-12"), BarcodeType::Code39},
        {DrawWithZint("CODE39", "LONGER TEXT 39", {"--height=20"}), BarcodeType::Code39},
        {DrawWithZint("CODE32", "87654321"), BarcodeType::Pharma},
    };
    // The fixed seed repeats every round's page and settings from run to run, so a failure can be
    // traced by its round number.
    std::mt19937 Random(20261217);
    const auto Uniform = [&](std::int32_t Low, std::int32_t High) {
        return std::uniform_int_distribution<std::int32_t>(Low, High)(Random);
    };
    std::size_t CodesFound = 0;
    for (int Round = 0; Round < 40; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        MonoPage Page(Uniform(200, 900), Uniform(60, 500));
        // Up to 60 blots, each 1 to 12 pixels wide and 1 to 40 high. X and Y lie inside the page
        // and min clips the far corner at the right and bottom edges, so each blot keeps at least
        // one pixel.
        for (int Blot = Uniform(0, 60); Blot > 0; --Blot) {
            const std::int32_t X = Uniform(0, Page.Width() - 1), Y = Uniform(0, Page.Height() - 1);
            Page.FillRect(X, Y, std::min(Page.Width(), X + Uniform(1, 12)), std::min(Page.Height(), Y + Uniform(1, 40)));
        }
        for (int Placed = Uniform(1, 3); Placed > 0; --Placed) {
            const auto& Symbol = Symbols[static_cast<std::size_t>(Uniform(0, static_cast<std::int32_t>(Symbols.size()) - 1))];
            // Symbols may start up to 20 pixels left of or above the page, or run past its right
            // and bottom edges, so codes cut by the page's edges are read too.
            Page.Blit(Symbol.first, Uniform(-20, Page.Width() - 40), Uniform(-20, Page.Height() - 20));
        }
        // Values 0 to 2 are cast straight to BarcodeType, so the test relies on the first three
        // enum values being types the window's read accepts.
        ReaderOptions Options = OptionsFor(static_cast<BarcodeType>(Uniform(0, 2)));
        // Every range stays inside the limits tested further down, and MinLen never exceeds 6
        // while MaxLen starts at 8, so the least length is always below the most.
        Options.HeadSize = Uniform(0, 9);
        Options.MovingStep = Uniform(1, 40);
        Options.MaxCodes = Uniform(1, 6);
        Options.MinLen = Uniform(1, 6);
        Options.MaxLen = Uniform(8, 20);
        const bool BlackIsOne = Uniform(0, 1) == 1;
        // Row padding of 0 to 5 bytes and either row order, so the view's stride and its sign vary
        // from round to round.
        const PackedPicture Picture = Pack(Page, BlackIsOne, Uniform(0, 5), Uniform(0, 1) == 1);

        const std::vector<Barcode> Window = WindowResults(Page, BlackIsOne, Options);
        EXPECT_EQ(WithoutCode32(ReadBarcodes(Picture.View(Page, BlackIsOne), Options)), Window);
        CodesFound += Window.size();
    }
    // Stops the test from passing on pages where neither reader found anything.
    EXPECT_GT(CodesFound, 10u);  // the pages hold codes, not only clutter
}

TEST(ReadBarcodes, ReadsFromSeveralThreadsAtOnce)
{
    std::vector<MonoPage> Pages;
    for (const char* Data : {"11223344", "55667788", "1234567890", "24681357"}) {
        MonoPage Page(400, 200);
        // Each page shifts its code 7 pixels further right, so the four pictures differ in where
        // the code sits as well as in its data.
        Page.Blit(DrawWithZint("C25INTER", Data), 10 + static_cast<std::int32_t>(Pages.size()) * 7, 40);
        Pages.push_back(std::move(Page));
    }
    std::vector<PackedPicture> Pictures;
    std::vector<std::vector<Barcode>> Alone;
    for (const MonoPage& Page : Pages) {
        // Three bytes of padding after each row, so the stride is longer than the packed row.
        Pictures.push_back(Pack(Page, true, 3, false));
        Alone.push_back(ReadBarcodes(Pictures.back().View(Page, true), ReaderOptions::Window()));
        ASSERT_EQ(Alone.back().size(), 1u);
    }
    // Only thread t writes Together[t], so no two threads write to the same list. The inner braces
    // join every jthread before the results are checked.
    std::vector<std::vector<std::vector<Barcode>>> Together(Pages.size());
    {
        std::vector<std::jthread> Threads;
        for (std::size_t t = 0; t < Pages.size(); ++t)
            Threads.emplace_back([&, t] {
                for (int Round = 0; Round < 25; ++Round)
                    Together[t].push_back(ReadBarcodes(Pictures[t].View(Pages[t], true), ReaderOptions::Window()));
            });
    }
    for (std::size_t t = 0; t < Pages.size(); ++t)
        for (const std::vector<Barcode>& Results : Together[t]) EXPECT_EQ(Results, Alone[t]);
}

// The default read finds every type in every orientation, Interleaved 2 of 5 from 4
// digits unless a least length is given, a Code 32 as a Code 39 with its reading.
TEST(ReadBarcodes, DefaultOptionsReadEveryTypeAndTurn)
{
    MonoPage Page(700, 420);
    Page.Blit(DrawWithZint("C25INTER", "12"), 20, 20);
    Page.Blit(DrawWithZint("C25INTER", "1234"), 20, 160);
    Page.Blit(DrawWithZint("CODE32", "12345678"), 20, 300);
    const MonoPage Turned = DrawWithZint("CODE39", "TURNED", {"--rotate=90"});
    // The turned code is placed so its middle column falls near x 600. zint's --rotate=90 is
    // expected back as orientation 270.
    Page.Blit(Turned, 600 - Turned.Width() / 2, 40);
    const PackedPicture Picture = Pack(Page, true, 0, false);

    const auto Texts = [&](const ReaderOptions& Options) {
        std::vector<std::string> Found;
        for (const Barcode& Code : ReadBarcodes(Picture.View(Page, true), Options))
            Found.push_back(std::string(BarcodeTypeName(Code.Type)) + " " + Code.Text + " " +
                            std::to_string(Code.Orientation) +
                            (Code.Readings.empty() ? "" : " " + Code.Readings[0].Name + " " + Code.Readings[0].Text));
        // Sorted, so the order in which codes are reported does not affect the comparison.
        std::sort(Found.begin(), Found.end());
        return Found;
    };
    const std::vector<std::string> Default = {"code39 3PRM8N 0 code32 A123456788", "code39 TURNED 270", "i2of5 1234 0"};
    EXPECT_EQ(Texts(ReaderOptions{}), Default);
    EXPECT_EQ(Texts(ReaderOptions::Fast()), Default);
    ReaderOptions Short;
    Short.MinLen = 2;
    const std::vector<std::string> WithShort = Texts(Short);
    // Only checks that the two-digit code appears once a least length of 2 is given, whatever else
    // is found.
    EXPECT_NE(std::find(WithShort.begin(), WithShort.end(), "i2of5 12 0"), WithShort.end());
    ReaderOptions Pharma;
    Pharma.Types = BarcodeType::Pharma;
    // With Pharma alone the Code 32 is reported as pharma with its number, still carrying the
    // code32 reading.
    EXPECT_EQ(Texts(Pharma), std::vector<std::string>{"pharma 123456788 0 code32 A123456788"});
}

struct RefusedView {
    const char* Name;
    const std::uint8_t* Data;
    std::int32_t Width;
    std::int32_t Height;
    std::ptrdiff_t Stride;
    const char* Message;
};

TEST(ImageView, RefusesViewsThatCannotBeRight)
{
    // 64 zero bytes: every case here must be refused by the ImageView constructor, whatever the
    // pixels hold.
    static const std::uint8_t Pixels[64] = {};
    // A 17-pixel Mono1 row needs 3 bytes, so a stride of 2 either way is short. 8 pixels make a
    // row of 1 byte, and the most negative stride is reported as shorter than it.
    const RefusedView Cases[] = {
        {"null", nullptr, 8, 8, 1, "the image view has no pixels (a null pointer)"},
        {"no width", Pixels, 0, 8, 1, "the image view is 0 x 8 pixels; both must be at least 1"},
        {"no height", Pixels, 8, -1, 1, "the image view is 8 x -1 pixels; both must be at least 1"},
        {"short stride", Pixels, 17, 2, 2, "the image view's stride of 2 bytes is shorter than a row of 3 bytes"},
        {"short negative stride", Pixels, 17, 2, -2, "the image view's stride of -2 bytes is shorter than a row of 3 bytes"},
        {"overflowing size", Pixels, 8, 1 << 30, std::numeric_limits<std::ptrdiff_t>::max() / 4,
         "the image view's size, 1073741824 rows of 2305843009213693951 bytes, overflows"},
        {"most negative stride", Pixels, 8, 2, std::numeric_limits<std::ptrdiff_t>::min(),
         "the image view's stride of -9223372036854775808 bytes is shorter than a row of 1 bytes"},
    };
    for (const RefusedView& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            ImageView View(Case.Data, Case.Width, Case.Height, Case.Stride, PixelFormat::Mono1);
            ADD_FAILURE() << "accepted";
        } catch (const Error& Refusal) {
            EXPECT_STREQ(Refusal.what(), Case.Message);
        }
    }
    // A last argument of 2 is refused, where View passes only 0 or 1.
    EXPECT_THROW(ImageView(Pixels, 8, 1, 1, PixelFormat::Mono1, 2), Error);
    // 8 RGB24 pixels need 24 bytes a row, one more than the stride of 23.
    EXPECT_THROW(ImageView(Pixels, 8, 1, 23, PixelFormat::RGB24), Error);
}

TEST(ReadBarcodes, RefusesOptionsOutOfRangeAndPicturesPastTheLimits)
{
    static const std::uint8_t Pixels[16] = {};
    // 16 pixels a row pack into exactly the 2-byte stride, and 8 rows use all 16 bytes of Pixels.
    const ImageView Small(Pixels, 16, 8, 2, PixelFormat::Mono1);
    struct Case {
        void (*Change)(ReaderOptions&);
        const char* Message;
    };
    // Each case changes one thing in default options, and the messages state the ranges: head size
    // 0 to 128, moving step 1 to 128, codes 1 to 1023, lengths 1 to 63.
    const Case Cases[] = {
        {[](ReaderOptions& O) { O.HeadSize = 129; }, "the head size is 129; it must be from 0 to 128"},
        {[](ReaderOptions& O) { O.MovingStep = 0; }, "the moving step is 0; it must be from 1 to 128"},
        {[](ReaderOptions& O) { O.MaxCodes = 1024; }, "the most codes per picture is 1024; it must be from 1 to 1023"},
        {[](ReaderOptions& O) { O.MinLen = 0; }, "the least code length is 0; it must be from 1 to 63"},
        {[](ReaderOptions& O) { O.MaxLen = 64; }, "the most code length is 64; it must be from 1 to 63"},
        {[](ReaderOptions& O) { O.Types = BarcodeTypes(); }, "no barcode type is asked for"},
        {[](ReaderOptions& O) { O.Rotate = Orientations::Of(45); }, "no orientation is asked for"},
        {[](ReaderOptions& O) { O.Method = ReadMethod::Window; }, "the window's read takes one type: i2of5, code39 or pharma"},
        {[](ReaderOptions& O) { O = ReaderOptions::Window(), O.Types = BarcodeType::Pzn; },
         "the window's read takes one type: i2of5, code39 or pharma"},
        {[](ReaderOptions& O) { O = ReaderOptions::Window(), O.Rotate = Orientations::All(); },
         "the window's read reads upright codes only"},
    };
    for (const Case& C : Cases) {
        ReaderOptions Options;
        C.Change(Options);
        try {
            ReadBarcodes(Small, Options);
            ADD_FAILURE() << C.Message;
        } catch (const Error& Refusal) {
            EXPECT_STREQ(Refusal.what(), C.Message);
        }
    }
    // Sizes past the limits are refused from the view alone: no pixel is read.
    const std::uint8_t* Nowhere = reinterpret_cast<const std::uint8_t*>(Pixels);
    try {
        // A view of 8 pixels by MaxReadRows + 1 rows over only 16 bytes. The message gives the
        // limit as 1048576 rows, and the view must be refused before any row past those bytes is
        // touched.
        ReadBarcodes(ImageView(Nowhere, 8, static_cast<std::int32_t>(MaxReadRows) + 1, 0 + 1, PixelFormat::Mono1));
        ADD_FAILURE();
    } catch (const Error& Refusal) {
        EXPECT_STREQ(Refusal.what(), "the picture is 1048577 rows high; at most 1048576 can be read");
    }
}

} // namespace
} // namespace quintrel
