// The BMP decoder against the window's loader (Qt's reader behind the window's own checks)
// over every depth and layout, damaged files and the fuzz seeds: both give the same
// pixels, or both refuse. The refusals' two texts are printed side by side.
#include "dibunit/Exception.h"
#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"
#include "ui/PictureIO.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

namespace quintrel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of Value low byte first and drops any higher bits, so 0x1234 becomes 0x34
// then 0x12.
void Put16(Bytes& Out, std::uint32_t Value)
{
    Out.push_back(static_cast<std::uint8_t>(Value));
    Out.push_back(static_cast<std::uint8_t>(Value >> 8));
}

// Little-endian through two Put16 halves, low half first: 0x11223344 is written as 44 33 22 11.
void Put32(Bytes& Out, std::uint32_t Value)
{
    Put16(Out, Value & 0xFFFF);
    Put16(Out, Value >> 16);
}

// A BMP file from its parts, in any header and layout.
struct BmpParts {
    // Picks the header Assemble writes. 12 gives 16-bit width and height fields; 108 and above
    // carry the masks inside the header.
    std::uint32_t InfoSize = 40;  // 12 for the oldest header
    std::int32_t Width = 13;
    // A negative height is what AddLayouts names "-topdown". Assemble makes up rows for its
    // absolute value.
    std::int32_t Height = 7;
    std::uint16_t BitCount = 8;
    std::uint32_t Compression = 0;
    std::vector<std::uint32_t> Palette;  // 0xRRGGBB
    std::vector<std::uint32_t> Masks;    // red, green, blue(, alpha): after a 40-byte header or inside a larger one
    Bytes Rows;                          // as stored; made up when empty

    // Builds the info header, then the palette, then the rows, and puts the 14-byte file header in
    // front. The file header's size and row offset are counted from the parts actually built.
    Bytes Assemble() const
    {
        Bytes info;
        // The old header keeps only the low 16 bits of width and height.
        if (InfoSize == 12) {
            Put32(info, 12);
            Put16(info, static_cast<std::uint32_t>(Width));
            Put16(info, static_cast<std::uint32_t>(Height));
            Put16(info, 1);
            Put16(info, BitCount);
        } else {
            Put32(info, InfoSize);
            Put32(info, static_cast<std::uint32_t>(Width));
            Put32(info, static_cast<std::uint32_t>(Height));
            Put16(info, 1);
            Put16(info, BitCount);
            Put32(info, Compression);
            // After the compression field come the image size (left 0), the two resolution fields,
            // the colour count taken from the palette size, and a final zero.
            Put32(info, 0);
            Put32(info, 3780);
            Put32(info, 3780);
            Put32(info, static_cast<std::uint32_t>(Palette.size()));
            Put32(info, 0);
            // For headers of 108 bytes and more, four mask words follow the 40 standard bytes, and
            // absent masks are written as 0. The resize then pads with zeros up to InfoSize, so
            // 124 gets 16 more zero bytes than 108.
            if (InfoSize >= 108)
                for (std::size_t i = 0; i < 4; ++i) Put32(info, i < Masks.size() ? Masks[i] : 0);
            info.resize(InfoSize, 0);
            // With a smaller header the masks go after it, where a 40-byte header with compression
            // 3 has them.
            if (InfoSize < 108)
                for (const std::uint32_t mask : Masks) Put32(info, mask);
        }
        // Each 0xRRGGBB entry is stored blue, green, red, plus a zero fourth byte. The 12-byte
        // header alone uses three-byte entries.
        for (const std::uint32_t colour : Palette) {
            info.push_back(static_cast<std::uint8_t>(colour));
            info.push_back(static_cast<std::uint8_t>(colour >> 8));
            info.push_back(static_cast<std::uint8_t>(colour >> 16));
            if (InfoSize != 12) info.push_back(0);
        }
        Bytes rows = Rows;
        if (rows.empty()) {
            // Each row is rounded up to a whole 32-bit word: 13 pixels at 8 bits is (104 + 31) /
            // 32 * 4 = 16 bytes, and at 24 bits it is 40.
            const std::size_t stride = (static_cast<std::size_t>(Width) * BitCount + 31) / 32 * 4;
            rows.resize(stride * static_cast<std::size_t>(Height < 0 ? -Height : Height));
            for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>((i * 37 + i / 7) ^ (i >> 3));
        }
        Bytes file = {'B', 'M'};
        Put32(file, static_cast<std::uint32_t>(14 + info.size() + rows.size()));
        Put32(file, 0);
        // The row offset counts everything in info, so it already covers the palette and any masks
        // written after the header.
        Put32(file, static_cast<std::uint32_t>(14 + info.size()));
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), rows.begin(), rows.end());
        return file;
    }
};

// Deterministic colours from the index times a constant, cut to 24 bits. Entry 0 is always black.
std::vector<std::uint32_t> Colours(std::size_t Count)
{
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < Count; ++i) colours.push_back(static_cast<std::uint32_t>((i * 0x2F4A17u) & 0xFFFFFF));
    return colours;
}

// 256 greys with red, green and blue equal: index 128 gives 0x808080.
std::vector<std::uint32_t> GreyRamp()
{
    std::vector<std::uint32_t> ramp;
    for (std::uint32_t i = 0; i < 256; ++i) ramp.push_back(i * 0x010101u);
    return ramp;
}

// Takes the file by value, so one good file can be edited many ways without changing it.
Bytes Edited(Bytes File, std::size_t At, std::uint32_t Value)
{
    PutLe32(File, At, Value);
    return File;
}

// Cuts to Size bytes. A Size past the end leaves the file whole.
Bytes Cut(Bytes File, std::size_t Size)
{
    File.resize(std::min(File.size(), Size));
    return File;
}

// Name labels the trace of each comparison and is the key KnownDifferences is matched against.
struct Input {
    std::string Name;
    Bytes File;
};

// 4 headers by 6 depths by 2 row orders makes 48. The 12-byte header loses depth 32 and every
// top-down case, 7 in all, which leaves 41 inputs.
void AddLayouts(std::vector<Input>& Inputs)
{
    for (const std::uint32_t info : {12u, 40u, 108u, 124u})
        for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32})
            for (const std::int32_t height : {7, -7}) {
                if (info == 12 && (bits > 24 || height < 0)) continue;
                BmpParts parts;
                parts.InfoSize = info;
                parts.BitCount = bits;
                parts.Height = height;
                // Depths up to 8 get a full palette of 2^bits colours, such as 16 for 4 bits.
                // Depths 16, 24 and 32 get none and stay uncompressed.
                if (bits <= 8) parts.Palette = Colours(std::size_t{1} << bits);
                Inputs.push_back({"info" + std::to_string(info) + "-bits" + std::to_string(bits) +
                                      (height < 0 ? "-topdown" : ""),
                                  parts.Assemble()});
            }
    // Starts each case from the default parts (40-byte header, 13 x 7, 8 bits) and applies only
    // the change given.
    const auto with = [&](const std::string& Name, const std::function<void(BmpParts&)>& Change) {
        BmpParts parts;
        Change(parts);
        Inputs.push_back({Name, parts.Assemble()});
    };
    with("grey-ramp-8", [](BmpParts& P) { P.Palette = GreyRamp(); });
    with("grey-ramp-8-topdown", [](BmpParts& P) { P.Palette = GreyRamp(), P.Height = -7; });
    // Palettes shorter than the depth allows, so the made-up rows hold indices past the last
    // colour.
    with("short-palette-8", [](BmpParts& P) { P.Palette = Colours(3); });
    with("short-palette-4", [](BmpParts& P) { P.BitCount = 4, P.Palette = Colours(5); });
    // Two-colour palettes in both orders, without black at all, and with a single colour. Together
    // they exercise each branch of WindowBarIndex.
    for (const auto& [name, colours] : std::vector<std::pair<std::string, std::vector<std::uint32_t>>>{
             {"white-black", {0xFFFFFF, 0}}, {"black-white", {0, 0xFFFFFF}}, {"red-blue", {0xFF0000, 0x0000FF}},
             {"grey-white", {0x808080, 0xFFFFFF}}, {"white-grey", {0xFFFFFF, 0x808080}}, {"one-colour", {0xFFFFFF}}})
        with("mono-" + name, [&colours = colours](BmpParts& P) { P.BitCount = 1, P.Palette = colours; });
    with("mono-old-header-black-white", [](BmpParts& P) { P.InfoSize = 12, P.BitCount = 1, P.Palette = {0, 0xFFFFFF}; });
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> masks16 = {
        {"565", {0xF800, 0x07E0, 0x001F}}, {"555", {0x7C00, 0x03E0, 0x001F}}, {"444", {0x0F00, 0x00F0, 0x000F}}};
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> masks32 = {
        {"888", {0xFF0000, 0xFF00, 0xFF}}, {"bgr", {0xFF, 0xFF00, 0xFF0000}},
        {"10bit", {0x3FF00000, 0x000FFC00, 0x000003FF}}, {"alpha", {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"no-red", {0, 0xFF00, 0xFF}}};
    // Each mask set is built twice: after a 40-byte header and inside a 108-byte one.
    for (const std::uint32_t info : {40u, 108u}) {
        for (const auto& [name, masks] : masks16)
            with("bitfields16-" + name + "-info" + std::to_string(info), [&masks = masks, info](BmpParts& P) {
                P.InfoSize = info, P.BitCount = 16, P.Compression = 3, P.Masks = masks;
            });
        for (const auto& [name, masks] : masks32)
            with("bitfields32-" + name + "-info" + std::to_string(info), [&masks = masks, info](BmpParts& P) {
                P.InfoSize = info, P.BitCount = 32, P.Compression = 3, P.Masks = masks;
            });
    }
}

void AddRunLengths(std::vector<Input>& Inputs)
{
    // Every pixel of a row of nine written: a literal run of three (padded to a word in
    // RLE8, not in RLE4), a run of six, the row's end; the picture's end.
    Bytes rle8, rle4;
    for (std::uint8_t row = 0; row < 3; ++row) {
        rle8.insert(rle8.end(), {0, 3, row, 2, 3, 0, 6, static_cast<std::uint8_t>(row + 4), 0, 0});
        rle4.insert(rle4.end(), {0, 3, static_cast<std::uint8_t>(0x12 + row), 0x30, 6, 0x45, 0, 0});
    }
    rle8.insert(rle8.end(), {0, 1});
    rle4.insert(rle4.end(), {0, 1});
    // Width 9 and 16 colours for both depths. The compression is 1 for 8 bits and 2 otherwise.
    const auto add = [&](const std::string& Name, std::uint16_t Bits, std::int32_t Height, Bytes Rows) {
        BmpParts parts;
        parts.Width = 9;
        parts.Height = Height;
        parts.BitCount = Bits;
        parts.Compression = Bits == 8 ? 1 : 2;
        parts.Palette = Colours(16);
        // Rows given here bypass Assemble's made-up rows, so the file ends where these bytes end.
        parts.Rows = std::move(Rows);
        Inputs.push_back({Name, parts.Assemble()});
    };
    // Rows of nine pixels written by a run of four and one of five.
    Bytes runs;
    for (std::uint8_t row = 0; row < 3; ++row)
        runs.insert(runs.end(), {4, static_cast<std::uint8_t>(row + 1), 5, static_cast<std::uint8_t>(row + 0x21), 0, 0});
    runs.insert(runs.end(), {0, 1});
    add("rle8-runs", 8, 3, runs);
    // The same run bytes read as top-down by negating the height.
    add("rle8-runs-topdown", 8, -3, runs);
    add("rle4-runs", 4, 3, runs);
    add("rle8-literal", 8, 3, rle8);
    add("rle4-literal", 4, 3, rle4);
    // A run longer than the top row spills over its padding into the row below, as
    // Qt's reader lets it; only the bottom row's end bounds a run.
    add("rle8-run-past-the-row", 8, 2, {9, 1, 0, 0, 15, 2, 0, 1});
    add("rle8-literal-cut-short", 8, 2, {0, 8, 1, 2, 3});
}

// The files of the bad-file table, as it builds them.
void AddBadFiles(std::vector<Input>& Inputs)
{
    // Offsets below follow the layout Assemble writes: file size at 2, row offset at 10, header
    // size at 14, width at 18, height at 22, compression at 30.
    const Bytes good = ZintBmp("CODE39", "AB12");
    Inputs.push_back({"good", good});
    Inputs.push_back({"cut-in-file-header", Cut(good, 10)});
    Inputs.push_back({"cut-in-info-header", Cut(good, 30)});
    Inputs.push_back({"cut-in-colours", Cut(good, 58)});
    Inputs.push_back({"cut-in-rows", Cut(good, good.size() / 2)});
    Inputs.push_back({"file-size-far-larger", Edited(good, 2, 0x7FFFFFF0u)});
    Inputs.push_back({"rows-past-the-end", Edited(good, 10, 0x10000000u)});
    Inputs.push_back({"rows-inside-headers", Edited(good, 10, 20)});
    Inputs.push_back({"offbits-zero", Edited(good, 10, 0)});
    Inputs.push_back({"topdown", TopDown(good)});
    Inputs.push_back({"width-zero", Edited(good, 18, 0)});
    Inputs.push_back({"height-zero", Edited(good, 22, 0)});
    Inputs.push_back({"mono-compressed", Edited(good, 30, 1)});
    Inputs.push_back({"info-size-zero", Edited(good, 14, 0)});
    Inputs.push_back({"huge-mono-headers", Edited(Edited(good, 18, 300000), 22, 300000)});
    Inputs.push_back({"large-mono-without-rows", Edited(Edited(good, 18, 80000), 22, 100000)});
    // Headers claiming 30000 x 30000 at 24 bits need 90000-byte rows, 2.7e9 bytes in all, yet only
    // 4 bytes of rows follow. The file size field stays true to those 4 bytes.
    BmpParts big;
    big.BitCount = 24;
    big.Width = 30000;
    big.Height = 30000;
    big.Rows = {0, 0, 0, 0};
    Inputs.push_back({"huge-24-headers", big.Assemble()});
}

// The fuzz targets' seeds and regressions that hold BMP files, less their leading
// settings bytes.
void AddFuzzSeeds(std::vector<Input>& Inputs)
{
    // Each place pairs a directory with the count of leading bytes to drop before the BMP starts.
    const std::filesystem::path fuzz = QUINTREL_FUZZ_DIR;
    const std::vector<std::pair<std::filesystem::path, std::size_t>> places = {
        {fuzz / "corpus/dib_bands_fuzz", 0},         {fuzz / "corpus/picture_file_fuzz", 0},
        {fuzz / "corpus/bmp_read_fuzz", 7},          {fuzz / "corpus/picture_load_fuzz", 8},
        {fuzz / "regressions/picture_load_fuzz", 8}, {fuzz / "regressions/bmp_read_fuzz", 7}};
    for (const auto& [place, skip] : places) {
        // Missing directories are skipped, so the test still runs without the fuzz corpus.
        if (!std::filesystem::is_directory(place)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            const Bytes file = ReadFileBytes(entry.path().string());
            // The loading target's first byte picks a file name: below 128, one ending in .bmp.
            if (file.size() < skip || (skip == 8 && file[0] >= 128)) continue;
            const Bytes bmp(file.begin() + static_cast<std::ptrdiff_t>(skip), file.end());
            // Only what starts with "BM" after the skipped bytes is kept, named by directory and
            // file.
            if (bmp.size() >= 2 && bmp[0] == 'B' && bmp[1] == 'M')
                Inputs.push_back({place.filename().string() + "/" + entry.path().filename().string(), bmp});
        }
    }
}

// On success Picture is set and Refusal is empty. On refusal Picture is empty and Refusal holds
// the message.
struct Loaded {
    std::optional<QImage> Picture;
    std::string Refusal;
};

// Hands the bytes to the window's DecodePicture through a read-only QBuffer under a .bmp name.
// Only Exception is caught and turned into a refusal; anything else propagates and fails the test.
Loaded LoadInWindow(const Bytes& File)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(File.data()), static_cast<qsizetype>(File.size()));
    buffer.open(QIODevice::ReadOnly);
    try {
        return {DecodePicture(buffer, QStringLiteral("p.bmp")), {}};
    } catch (const Exception& failure) {
        return {std::nullopt, failure.Message()};
    }
}

// Which colour index the window reads as bars: the first black one, else 0.
int WindowBarIndex(const QImage& Picture)
{
    // Pads the table to two entries with black and ignores alpha. For example, white-black gives
    // 1, black-white and red-blue give 0, and a lone white entry becomes white then black, giving
    // 1.
    QList<QRgb> table = Picture.colorTable();
    table.resize(2, qRgb(0, 0, 0));
    return (table[0] & 0xFFFFFF) != 0 && (table[1] & 0xFFFFFF) == 0 ? 1 : 0;
}

// The first pixel that differs, or nothing.
std::optional<std::string> FirstDifference(const QImage& Theirs, const ImageView& Ours)
{
    // Sizes are compared first so the pixel loops below stay inside both pictures.
    if (Theirs.width() != Ours.Width() || Theirs.height() != Ours.Height())
        return "the size " + std::to_string(Ours.Width()) + " x " + std::to_string(Ours.Height()) + " against " +
               std::to_string(Theirs.width()) + " x " + std::to_string(Theirs.height());
    // Mono pages are compared by index in the untouched picture. Every other page is compared with
    // the picture converted to RGB32, so pixel() returns plain red, green and blue.
    const bool mono = Ours.Format() == PixelFormat::Mono1;
    const int barIndex = mono ? WindowBarIndex(Theirs) : 0;
    // As the window shows it: an index past the colours is black.
    const QImage shown = mono ? Theirs : Theirs.convertToFormat(QImage::Format_RGB32);
    for (std::int32_t y = 0; y < Ours.Height(); ++y)
        for (std::int32_t x = 0; x < Ours.Width(); ++x) {
            const std::uint8_t* row = Ours.Row(y);
            bool same = false;
            const QRgb theirs = shown.pixel(x, y);
            switch (Ours.Format()) {
            case PixelFormat::Mono1:
                // Bits are read most significant first: x = 10 is byte 1, shifted right by 5. The
                // pixels match when "our bit is the bar bit" agrees with "their index is the bar
                // index".
                same = (((row[x / 8] >> (7 - x % 8)) & 1) == Ours.BarBit()) == (Theirs.pixelIndex(x, y) == barIndex);
                break;
            case PixelFormat::Grey8:
                same = qRed(theirs) == row[x] && qGreen(theirs) == row[x] && qBlue(theirs) == row[x];
                break;
            case PixelFormat::RGB24:
                same = qRed(theirs) == row[3 * x] && qGreen(theirs) == row[3 * x + 1] && qBlue(theirs) == row[3 * x + 2];
                break;
            case PixelFormat::BGR24:
            case PixelFormat::BGRA32: {
                const std::uint8_t* p = row + x * (Ours.Format() == PixelFormat::BGR24 ? 3 : 4);
                same = qRed(theirs) == p[2] && qGreen(theirs) == p[1] && qBlue(theirs) == p[0];
                break;
            }
            case PixelFormat::RGBA32: break;
            }
            // Stops at the first mismatch and names it by its coordinates.
            if (!same) return "the pixel at " + std::to_string(x) + ", " + std::to_string(y);
        }
    return std::nullopt;
}

// Where the window's loader is wrong and the decoder is not: Qt's reader scales a mask
// of more than 8 bits to nothing, so its 10-bit colours come out black.
const std::vector<std::string> KnownDifferences = {"bitfields32-10bit-info40", "bitfields32-10bit-info108"};

bool IsKnownDifference(const std::string& Name)
{
    return std::find(KnownDifferences.begin(), KnownDifferences.end(), Name) != KnownDifferences.end();
}

// Builds every input first, then runs each through both loaders and compares only page 0.
TEST(BmpDifferential, SamePixelsOrBothRefuse)
{
    std::vector<Input> inputs;
    AddLayouts(inputs);
    AddRunLengths(inputs);
    AddBadFiles(inputs);
    AddFuzzSeeds(inputs);
    std::size_t compared = 0, refusedByBoth = 0;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.Name);
        const Loaded window = LoadInWindow(input.File);
        std::optional<std::string> refusal;
        try {
            const Page page = PictureFile::FromBytes(input.File).DecodePage(0);
            // The decoder read it but the window refused, which counts as a failure.
            if (!window.Picture) {
                ADD_FAILURE() << "decoded here, refused by the window: " << window.Refusal;
                continue;
            }
            const auto difference = FirstDifference(*window.Picture, page.View());
            if (difference && !IsKnownDifference(input.Name))
                ADD_FAILURE() << "differs from the window's picture: " << *difference;
            EXPECT_TRUE(difference || !IsKnownDifference(input.Name)) << "the known difference is gone";
            ++compared;
        } catch (const Error& failure) {
            if (window.Picture) {
                ADD_FAILURE() << "refused here (" << failure.what() << "), loaded by the window";
                continue;
            }
            ++refusedByBoth;
            std::cout << input.Name << "\n    window: " << window.Refusal << "\n    here:   " << failure.what() << "\n";
        }
    }
    std::cout << compared << " pictures the same, " << refusedByBoth << " refused by both, of " << inputs.size() << "\n";
}

} // namespace
} // namespace quintrel::testing
