// The same zint symbol written by independent tools in every format and layout the
// decoders take: each decodes to the symbol's bars, at the page format that keeps it
// smallest, with the resolution the file gives.
#include "PictureTools.h"
#include "SymbolFiles.h"

#include "quintrel/Pictures.h"
#include "tests/support/MonoPage.h"

#include "quintrel/ReadBarcodes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quintrel::testing {
namespace {

using Steps = std::vector<std::vector<std::string>>;

// Make is a list of command lines using %in, %out and %mid. Format and Resolution are what the
// decoded page must report; the netpbm rows and os2.bmp expect 0.
struct FormatCase {
    std::string Name;
    std::string File;
    Steps Make;
    PixelFormat Format;
    std::int32_t Resolution = 300;
    bool EdgesMayMove = false;  // lossy compression or resampling
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FormatCase& Case, std::ostream* Out) { *Out << Case.Name; }

// One command: the Convert tool, %in, the options, then the target. A prefix such as "PNG8:%out"
// forces the writer.
Steps ConvertTo(std::vector<std::string> Args, const std::string& Target = "%out")
{
    Args.insert(Args.begin(), {Convert, "%in"});
    Args.push_back(Target);
    return {Args};
}

// Appends a second command after the first. Rows use it to pass %mid from the first tool to the
// next.
Steps Then(Steps First, std::vector<std::string> Next)
{
    First.push_back(std::move(Next));
    return First;
}

const std::vector<std::string> Bilevel = {"-monochrome", "-depth", "1"};
const std::vector<std::string> Grey = {"-colorspace", "Gray", "-depth", "8"};

std::vector<std::string> With(std::vector<std::string> Base, const std::vector<std::string>& More)
{
    Base.insert(Base.end(), More.begin(), More.end());
    return Base;
}

// The rows that use lossy JPEG, and the PDF written by img2pdf instead of Convert, set
// EdgesMayMove. Their bars are compared only away from the edges.
const std::vector<FormatCase> Formats = {
    {"GreyPng", "grey.png",
     ConvertTo(With(Grey, {"-define", "png:bit-depth=8", "-define", "png:color-type=0"}), "PNG:%out"),
     PixelFormat::Grey8},
    {"PalettePng", "palette.png", ConvertTo({}, "PNG8:%out"), PixelFormat::RGB24},
    {"BilevelPng", "bilevel.png", ConvertTo(Bilevel, "PNG:%out"), PixelFormat::Grey8},
    {"ColourPng", "colour.png", ConvertTo({"-type", "TrueColor"}, "PNG24:%out"), PixelFormat::RGB24},
    {"TransparentPng", "alpha.png", ConvertTo({"-transparent", "white"}, "PNG32:%out"), PixelFormat::RGB24},
    {"ColourJpeg", "colour.jpg", ConvertTo({"-type", "TrueColor", "-quality", "75"}), PixelFormat::RGB24, 300, true},
    {"GreyJpeg", "grey.jpg", ConvertTo(With(Grey, {"-quality", "75"})), PixelFormat::Grey8, 300, true},
    {"G4Tiff", "g4.tif", ConvertTo(With(Bilevel, {"-compress", "Group4"})), PixelFormat::Mono1},
    {"G3Tiff", "g3.tif", ConvertTo(With(Bilevel, {"-compress", "Fax"})), PixelFormat::Mono1},
    {"G4FilledLsbFirstTiff", "g4-lsb.tif",
     Then(ConvertTo(With(Bilevel, {"-compress", "Group4"}), "%mid"), {"tiffcp", "-f", "lsb2msb", "%mid", "%out"}),
     PixelFormat::Mono1},
    {"MinIsBlackTiff", "min-is-black.tif",
     ConvertTo(With(Bilevel, {"-define", "quantum:polarity=min-is-black", "-compress", "None"})), PixelFormat::Mono1},
    {"TiledG4Tiff", "tiled-g4.tif",
     Then(ConvertTo(With(Bilevel, {"-compress", "None"}), "%mid"),
          {"tiffcp", "-t", "-w", "32", "-l", "16", "-c", "g4", "%mid", "%out"}),
     PixelFormat::Mono1},
    {"TiledLzwTiff", "tiled-lzw.tif",
     Then(ConvertTo(Grey, "%mid"), {"tiffcp", "-t", "-w", "16", "-l", "16", "-c", "lzw", "%mid", "%out"}),
     PixelFormat::Grey8},
    {"PackBitsGreyTiff", "packbits.tif", ConvertTo(With(Grey, {"-compress", "RLE"})), PixelFormat::Grey8},
    // Written negated and relabelled: ImageMagick labels grey min-is-white without negating.
    {"MinIsWhiteGreyTiff", "grey-min-is-white.tif",
     Then(ConvertTo(With(Grey, {"-negate", "-compress", "None"})), {"tiffset", "-s", "262", "0", "%out"}),
     PixelFormat::Grey8},
    {"DeflateColourTiff", "deflate.tif", ConvertTo({"-type", "TrueColor", "-compress", "Zip"}), PixelFormat::RGBA32},
    {"JpegColourTiff", "jpeg.tif", ConvertTo({"-type", "TrueColor", "-compress", "JPEG", "-quality", "75"}),
     PixelFormat::RGBA32, 300, true},
    {"PaletteTiff", "palette.tif", ConvertTo({"-type", "Palette", "-compress", "None"}), PixelFormat::RGBA32},
    {"PlainPbm", "plain.pbm", ConvertTo({"-monochrome", "-compress", "None"}, "PBM:%out"), PixelFormat::Mono1, 0},
    {"RawPbm", "raw.pbm", ConvertTo({"-monochrome"}, "PBM:%out"), PixelFormat::Mono1, 0},
    {"PlainPgm", "plain.pgm", ConvertTo({"-colorspace", "Gray", "-compress", "None"}, "PGM:%out"), PixelFormat::Grey8, 0},
    {"RawPgm", "raw.pgm", ConvertTo(Grey, "PGM:%out"), PixelFormat::Grey8, 0},
    {"SixteenBitPgm", "deep.pgm", ConvertTo({"-colorspace", "Gray", "-depth", "16"}, "PGM:%out"), PixelFormat::Grey8, 0},
    {"RawPpm", "raw.ppm", ConvertTo({"-type", "TrueColor"}, "PPM:%out"), PixelFormat::RGB24, 0},
    {"ColourBmp", "colour.bmp", ConvertTo({"-type", "TrueColor"}, "BMP3:%out"), PixelFormat::BGR24},
    {"RunLengthBmp", "rle8.bmp", ConvertTo({"-type", "Palette", "-compress", "RLE"}, "BMP3:%out"), PixelFormat::Grey8},
    {"Rgb565Bmp", "rgb565.bmp", ConvertTo({"-define", "bmp:subtype=RGB565", "-type", "TrueColor"}, "BMP:%out"),
     PixelFormat::RGB24},
    {"OldHeaderBmp", "os2.bmp", ConvertTo({"-monochrome"}, "BMP2:%out"), PixelFormat::Mono1, 0},
    {"Pdf", "page.pdf", {{"img2pdf", "-o", "%out", "%in"}}, PixelFormat::Mono1, 300, true},
};

// State shared by the whole suite, built once before the first case and deleted after the last.
// The pointers are null outside that span.
class EveryFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    static void SetUpTestSuite()
    {
        symbols_ = new SymbolFiles;
        const MonoPage drawn = DrawWithZint("CODE39", "AB12", {"--height=20", "--scale=2"});
        symbol_ = new BarMask{drawn.Width(), drawn.Height(), {}};
        // One byte per pixel, row by row, so the bar at (x, y) sits at index y * Width + x.
        for (std::int32_t y = 0; y < drawn.Height(); ++y)
            for (std::int32_t x = 0; x < drawn.Width(); ++x) symbol_->Bars.push_back(drawn.Black(x, y) ? 1 : 0);
    }
    static void TearDownTestSuite()
    {
        delete symbols_;
        delete symbol_;
    }

    static SymbolFiles* symbols_;
    static BarMask* symbol_;
};

SymbolFiles* EveryFormat::symbols_ = nullptr;
BarMask* EveryFormat::symbol_ = nullptr;

// Makes the file from the Code39 symbol with the row's steps, then checks it through a path and
// through its bytes alike.
TEST_P(EveryFormat, DecodesToTheSymbolsBars)
{
    const FormatCase& row = GetParam();
    const std::string path = symbols_->Make(symbols_->Code39(), row.File, row.Make);
    for (const bool fromBytes : {false, true}) {
        const PictureFile file = fromBytes ? PictureFile::FromBytes(ReadFileBytes(path)) : PictureFile::Open(path);
        // Exactly one page. DecodePage takes 0 while Number() reports 1.
        ASSERT_EQ(file.PageCount(), 1);
        const Page page = file.DecodePage(0);
        EXPECT_EQ(page.Number(), 1);
        EXPECT_EQ(page.View().Format(), row.Format);
        EXPECT_EQ(page.Resolution(), row.Resolution);
        const BarMask bars = BarsOf(page.View());
        EXPECT_EQ(row.EdgesMayMove ? bars.DifferencesAwayFromEdges(*symbol_) : bars.Differences(*symbol_), 0u)
            << bars.Width << " x " << bars.Height << " against " << symbol_->Width << " x " << symbol_->Height;
        // Beyond matching the bars, the page must read as exactly one Code39 code with the drawn
        // text.
        ReaderOptions options = ReaderOptions::Window();
        options.Types = BarcodeType::Code39;
        const std::vector<Barcode> codes = ReadBarcodes(page.View(), options);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].Text, "AB12");
    }
}

// Names each case after its row, so every Name must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(Formats),
                         [](const ::testing::TestParamInfo<FormatCase>& Info) { return Info.param.Name; });

} // namespace
} // namespace quintrel::testing
