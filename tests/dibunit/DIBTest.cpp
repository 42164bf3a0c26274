/*
 * Tests how TDIB loads a BMP from bytes into one block, derives its row layout, reads and writes
 * pixels, finds the black palette entry, counts locks and rejects bad headers. Files come from
 * BmpBuilder, and some are then damaged at fixed header offsets with little-endian writes, so
 * every case starts from a file whose other fields are consistent. Block addresses are checked as
 * offsets from Memory, which begins at the info header, because the 14-byte file header is not
 * kept in the block. After a failed load the image must be as empty as a new one, even if it held
 * a picture before.
 */
#include "dibunit/DIB.h"
#include "tests/dibunit/ImageTesting.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::Load;
using testing::BmpLayout;
using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as BMP headers store numbers; at() throws std::out_of_range when the
// file is too short.
void Put16At(Bytes& File, std::size_t Offset, std::uint16_t Value)
{
    File.at(Offset) = static_cast<std::uint8_t>(Value);
    File.at(Offset + 1) = static_cast<std::uint8_t>(Value >> 8);
}

// A 32-bit value is written as two 16-bit halves, the low half at Offset.
void Put32At(Bytes& File, std::size_t Offset, std::uint32_t Value)
{
    Put16At(File, Offset, static_cast<std::uint16_t>(Value));
    Put16At(File, Offset + 2, static_cast<std::uint16_t>(Value >> 16));
}

// Offsets of the header fields in the file.
constexpr std::size_t BfSize = 2, BfOffBits = 10, BiSize = 14, BiWidth = 18, BiHeight = 22, BiBitCount = 28,
                      BiCompression = 30;

// The state of a TDIB holding no picture: no rows, block, handle or headers, no locks, no pixel
// routines, and a size of 0 by 0.
void ExpectEmpty(const TDIB& Image)
{
    EXPECT_EQ(Image.RowTable, nullptr);
    EXPECT_EQ(Image.MemHandle, nullptr);
    EXPECT_EQ(Image.Memory, nullptr);
    EXPECT_EQ(Image.LockCount, 0);
    EXPECT_EQ(Image.InfoHeader, nullptr);
    EXPECT_EQ(Image.Bits, nullptr);
    EXPECT_FALSE(Image.HasPixelRoutines());
    EXPECT_EQ(Image.Width(), 0);
    EXPECT_EQ(Image.Height(), 0);
}

// Turns a load into its error message, or "(loaded)" when nothing is thrown, so one EXPECT_EQ
// covers both outcomes; only Exception is caught.
std::string LoadError(TDIB& Image, const Bytes& File)
{
    try {
        Load(Image, File);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(loaded)";
}

// BitCount defaults to 1, and an empty palette leaves the colour table to the builder.
BmpLayout Layout(std::int32_t Width, std::int32_t Height, std::uint16_t BitCount = 1,
             std::vector<std::uint32_t> Palette = {})
{
    BmpLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.BitCount = BitCount;
    layout.Palette = std::move(Palette);
    return layout;
}

Bytes MonoFile(std::int32_t Width, std::int32_t Height)
{
    return BmpBuilder(Layout(Width, Height)).Bytes();
}

TEST(DIBTest, NewImageIsEmpty)
{
    TDIB image;
    ExpectEmpty(image);
    // PixelFormat starts at 3, the same value an 8-bit load gives, and OwnsHandle starts true.
    EXPECT_EQ(image.PixelFormat, 3);
    EXPECT_TRUE(image.OwnsHandle);
    EXPECT_EQ(image.FileHeader.bfType, 0);
}

TEST(DIBTest, DerivesLayoutOfEveryDepth)
{
    struct Case {
        std::int32_t Width;
        std::uint16_t BitCount;
        std::int32_t RowBytes, Stride, PaletteCount;
        std::uint8_t PixelFormat;
        bool Routines;
    };
    // RowBytes is Width * BitCount rounded up to whole bytes, and Stride is RowBytes rounded up to
    // a multiple of 4. So 33 one-bit pixels need 5 bytes and a stride of 8, and 10 pixels of 24
    // bits need 30 and 32. Palettes hold 2, 16 or 256 entries up to 8 bits and none above that. 16
    // and 32 bits load with format 3 but without pixel routines.
    const Case cases[] = {
        {1, 1, 1, 4, 2, 1, true},     {33, 1, 5, 8, 2, 1, true},   {32, 1, 4, 4, 2, 1, true},
        {0, 1, 0, 0, 2, 1, true},     {3, 4, 2, 4, 16, 2, true},   {9, 4, 5, 8, 16, 2, true},
        {5, 8, 5, 8, 256, 3, true},   {10, 24, 30, 32, 0, 6, true}, {1, 24, 3, 4, 0, 6, true},
        {3, 16, 6, 8, 0, 3, false},   {3, 32, 12, 12, 0, 3, false},
    };
    constexpr std::int32_t height = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " pixels at " + std::to_string(c.BitCount) + " bits");
        TDIB image;
        Load(image, BmpBuilder(Layout(c.Width, height, c.BitCount)).Bytes());
        EXPECT_EQ(image.Width(), c.Width);
        EXPECT_EQ(image.Height(), height);
        EXPECT_EQ(image.RowBytes, c.RowBytes);
        EXPECT_EQ(image.Stride, c.Stride);
        EXPECT_EQ(image.PaletteCount, c.PaletteCount);
        EXPECT_EQ(image.ColorsUsed, static_cast<std::uint32_t>(c.PaletteCount));
        // The block holds the 40-byte info header, 4 bytes per palette entry, then Height strides;
        // for 33 one-bit pixels that is 40 + 8 + 3 * 8 = 72.
        EXPECT_EQ(image.PackedSize, 40 + 4 * c.PaletteCount + height * c.Stride);
        EXPECT_EQ(image.PixelFormat, c.PixelFormat);
        EXPECT_EQ(image.HasPixelRoutines(), c.Routines);
        EXPECT_EQ(image.LockCount, 1);
        // The info header opens the block, the colour table follows at offset 40, and the rows
        // follow the table.
        EXPECT_EQ(image.InfoHeader, image.Memory);
        EXPECT_EQ(image.Palette, image.Memory + 40);
        EXPECT_EQ(image.Bits, image.Palette + 4 * c.PaletteCount);
    }
}

TEST(DIBTest, DepthWithoutRoutinesKeepsPixelFormat)
{
    TDIB image;
    Load(image, MonoFile(8, 1));
    Load(image, BmpBuilder(Layout(2, 2, 16)).Bytes());
    // The 16-bit load has no pixel routines and leaves PixelFormat at 1 from the picture before
    // it, so the format alone does not show whether pixels can be accessed.
    EXPECT_EQ(image.PixelFormat, 1);
    EXPECT_FALSE(image.HasPixelRoutines());
    EXPECT_EQ(image.RowBytes, 4);
    EXPECT_THROW(image.ReadPixel(0, 0), Exception);
    EXPECT_THROW(image.WritePixel(0, 0, 1), Exception);
}

TEST(DIBTest, RowTableStartsWithTheLastStoredRow)
{
    constexpr std::int32_t height = 5;
    BmpBuilder builder(Layout(4, height, 8));
    // Each row gets its own value in column 0, so reading a row from the wrong place shows up.
    for (std::int32_t y = 0; y < height; ++y) builder.Set(0, y, static_cast<std::uint32_t>(10 + y));
    const Bytes file = builder.Bytes();
    TDIB image;
    Load(image, file);
    for (std::int32_t y = 0; y < height; ++y) {
        // Row y of the table points (Height - 1 - y) strides into the rows, following BMP's
        // bottom-up storage. With 5 rows, row 0 sits 4 strides in and row 4 at Bits.
        EXPECT_EQ(image.RowTable[y], image.Bits + (height - 1 - y) * image.Stride);
        EXPECT_EQ(image.ReadPixel(0, y), static_cast<std::uint32_t>(10 + y));
    }
    // The last Stride bytes of the file are the row stored last, which is row 0 of the image.
    const Bytes lastStored(file.end() - image.Stride, file.end());
    EXPECT_EQ(Bytes(image.RowTable[0], image.RowTable[0] + image.Stride), lastStored);
}

TEST(DIBTest, BlackIndexIsTheFirstBlackEntry)
{
    struct Case {
        const char* Name;
        std::uint16_t BitCount;
        std::vector<std::uint32_t> Palette;
        std::int32_t Black;
    };
    std::vector<std::uint32_t> greyRamp(256);
    // Entry i is grey level 255 - i in all three channels, so only entry 255 is black.
    for (std::uint32_t i = 0; i < 256; ++i) greyRamp[i] = (255 - i) * 0x010101;
    // BlackIndex is the first entry whose low 24 bits are all zero, and the top reserved byte is
    // ignored. With no such entry, or no colour table, the answer is 0. The near-black entries are
    // one step off in green or blue and still miss.
    const Case cases[] = {
        {"white, black", 1, {0xFFFFFF, 0x000000}, 1},
        {"black, white", 1, {0x000000, 0xFFFFFF}, 0},
        {"no black", 1, {0xFFFFFF, 0x010000}, 0},
        {"near blacks", 1, {0x000100, 0x000001}, 0},
        {"reserved byte set", 1, {0xFFFFFF, 0xFF000000}, 1},
        {"both black", 1, {0x000000, 0x000000}, 0},
        {"grey ramp", 8, greyRamp, 255},
        {"no colour table", 24, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIB image;
        Load(image, BmpBuilder(Layout(3, 1, c.BitCount, c.Palette)).Bytes());
        EXPECT_EQ(image.BlackIndex(), c.Black);
    }
}

TEST(DIBTest, PaletteEntryIsBlueInTheLowByte)
{
    TDIB image;
    // Palette entries are little-endian DWORDs, so 0x11223344 is stored as 44 33 22 11.
    Load(image, BmpBuilder(Layout(1, 1, 1, {0x11223344, 0x00ABCDEF})).Bytes());
    EXPECT_EQ(image.Palette[0], 0x44);  // rgbBlue comes first in the file
    EXPECT_EQ(image.PaletteEntry(0), 0x11223344u);
    EXPECT_EQ(image.PaletteEntry(1), 0x00ABCDEFu);
    // Only indexes 0..PaletteCount-1 are accepted.
    EXPECT_THROW(image.PaletteEntry(2), Exception);
    EXPECT_THROW(image.PaletteEntry(-1), Exception);
}

// The builder writes pixels by its own code; reading them back and writing them again
// through the image must agree with it byte for byte.
TEST(DIBTest, PixelsRoundTripAgainstIndependentWriter)
{
    struct Case {
        std::uint16_t BitCount;
        std::int32_t Width;
        std::uint32_t ValueMask;
    };
    // ValueMask keeps each random value within the depth: one bit, a nibble, a byte or three
    // bytes.
    const Case cases[] = {{1, 13, 0x1}, {4, 7, 0xF}, {8, 5, 0xFF}, {24, 3, 0xFFFFFF}};
    // A 24-bit pixel reads as red in the low byte; the builder takes 0xRRGGBB.
    const auto asRead = [](std::uint16_t BitCount, std::uint32_t V) {
        // Swaps bytes 0 and 2, so 0x123456 from the builder reads as 0x563412.
        return BitCount != 24 ? V : ((V & 0xFF) << 16) | (V & 0xFF00) | ((V >> 16) & 0xFF);
    };
    constexpr std::int32_t height = 4;
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.BitCount) + " bits");
        BmpBuilder painted(Layout(c.Width, height, c.BitCount));
        std::vector<std::uint32_t> values;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < c.Width; ++x) {
                values.push_back(random() & c.ValueMask);
                painted.Set(x, y, values.back());
            }
        TDIB read;
        Load(read, painted.Bytes());
        TDIB written;
        // A blank image of the same layout, written pixel by pixel, must end up with the builder's
        // bytes.
        Load(written, BmpBuilder(Layout(c.Width, height, c.BitCount)).Bytes());
        for (std::int32_t y = 0, i = 0; y < height; ++y)
            for (std::int32_t x = 0; x < c.Width; ++x, ++i) {
                const std::uint32_t word = asRead(c.BitCount, values[i]);
                EXPECT_EQ(read.ReadPixel(x, y), word) << "at " << x << "," << y;
                written.WritePixel(x, y, static_cast<std::int32_t>(word));
            }
        // Only RowBytes are compared per row, leaving out the padding up to Stride.
        for (std::int32_t y = 0; y < height; ++y)
            EXPECT_EQ(Bytes(written.RowTable[y], written.RowTable[y] + written.RowBytes),
                      Bytes(painted.Row(y), painted.Row(y) + written.RowBytes)) << "row " << y;
    }
}

TEST(DIBTest, TwentyFourBitWordHasRedLow)
{
    BmpBuilder builder(Layout(2, 1, 24));
    builder.Set(0, 0, 0x030201);  // stored as blue 1, green 2, red 3
    TDIB image;
    Load(image, builder.Bytes());
    // Red 3 comes back in the low byte and blue 1 in the third byte.
    EXPECT_EQ(image.ReadPixel(0, 0), 0x010203u);
    // WritePixel takes the same byte order that ReadPixel returns, so writing the read word to
    // pixel 1 repeats the bytes 1, 2, 3.
    image.WritePixel(1, 0, 0x010203);
    EXPECT_EQ(Bytes(image.RowTable[0], image.RowTable[0] + 6), (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST(DIBTest, PartialPixelWritesKeepTheirNeighbours)
{
    TDIB image;
    Load(image, BmpBuilder(Layout(16, 1, 4)).Bytes());
    std::uint8_t* row = image.RowTable[0];
    // At 4 bits, pixel 0 is the high nibble of byte 0 and pixel 3 the low nibble of byte 1; 0x25
    // makes pixel 0 equal 2 and pixel 1 equal 5.
    row[0] = 0x25;
    row[1] = 0x25;
    image.WritePixel(0, 0, 0x1F);  // only the low four bits count
    // -1 masked to four bits writes 0xF into the low nibble of byte 1, which gives 0x2F.
    image.WritePixel(3, 0, -1);
    EXPECT_EQ(row[0], 0xF5);
    EXPECT_EQ(row[1], 0x2F);
    // Pixel 1 shares byte 0 with pixel 0 and keeps its 5.
    EXPECT_EQ(image.ReadPixel(1, 0), 5u);

    Load(image, BmpBuilder(Layout(16, 1, 1)).Bytes());
    row = image.RowTable[0];
    // At 1 bit, any value above 0 sets the bit, so 5 gives 0x80.
    image.WritePixel(0, 0, 5);
    // Column 9 is the second bit from the top of byte 1, which is 0x40.
    image.WritePixel(9, 0, 1);
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(row[1], 0x40);
    image.WritePixel(0, 0, -3);  // not above 0: clears
    image.WritePixel(9, 0, 0);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[1], 0x00);

    Load(image, BmpBuilder(Layout(4, 1, 8)).Bytes());
    // At 8 bits only the low byte 0xAB of 0x1AB is stored, and byte 3 is left alone.
    image.WritePixel(2, 0, 0x1AB);
    EXPECT_EQ(image.RowTable[0][2], 0xAB);
    EXPECT_EQ(image.RowTable[0][3], 0x00);
}

TEST(DIBTest, OffBitsPlacesTheRows)
{
    BmpBuilder natural(Layout(8, 2));
    natural.Set(0, 0, 1);
    natural.Set(7, 1, 1);
    Bytes zeroOffset = natural.Bytes();
    // A bfOffBits of 0 is taken to mean the rows start right after the colour table.
    Put32At(zeroOffset, BfOffBits, 0);

    BmpLayout gappedLayout = Layout(8, 2);
    // The file header (14), info header (40) and two palette entries (8) make 62; 12 more leave a
    // gap before the rows.
    gappedLayout.OffBits = 14 + 40 + 8 + 12;
    BmpBuilder gapped(gappedLayout);
    gapped.Set(0, 0, 1);
    gapped.Set(7, 1, 1);

    struct Case {
        const char* Name;
        Bytes File;
        std::size_t RowStart;
    };
    // RowStart is the offset in the block, which is the file offset less the 14-byte file header:
    // 62 - 14 = 48 and 74 - 14 = 60.
    const Case cases[] = {
        {"bfOffBits 0: after the colour table", zeroOffset, 48},
        {"bfOffBits as written", natural.Bytes(), 48},
        {"bfOffBits beyond the colour table", gapped.Bytes(), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIB image;
        Load(image, c.File);
        EXPECT_EQ(image.Bits, image.Memory + c.RowStart);
        // The same pixels are read in all three layouts, which shows the rows are taken from
        // bfOffBits and not from the end of the palette.
        EXPECT_EQ(image.ReadPixel(0, 0), 1u);
        EXPECT_EQ(image.ReadPixel(7, 1), 1u);
        EXPECT_EQ(image.ReadPixel(7, 0), 0u);
    }
}

TEST(DIBTest, StreamShorterThanTheHeaderSaysReadsZeros)
{
    BmpBuilder builder(Layout(8, 3));
    builder.Fill(0, 0, 8, 3, 1);
    Bytes file = builder.Bytes();
    file.resize(file.size() - 4);  // the top row, stored last, is missing
    TDIB image;
    Load(image, file);
    EXPECT_EQ(image.LockCount, 1);
    // The block is sized from bfSize less the 14-byte file header, not from the bytes the stream
    // actually held.
    EXPECT_EQ(image.MemHandle->Size(), file.size() + 4 - 14);
    // Bytes past the end of the stream read as 0, while the two rows that are present keep 0xFF.
    EXPECT_EQ(image.RowTable[0][0], 0x00);
    EXPECT_EQ(image.RowTable[1][0], 0xFF);
    EXPECT_EQ(image.RowTable[2][0], 0xFF);
}

TEST(DIBTest, ReloadReleasesTheFirstImage)
{
    TDIB image;
    Load(image, MonoFile(10, 3));
    // The lock count is 2 when the second load replaces the picture.
    image.Lock();
    Load(image, BmpBuilder(Layout(5, 4, 8)).Bytes());
    // The new picture starts with a single lock, however many locks the old one held.
    EXPECT_EQ(image.LockCount, 1);
    EXPECT_NE(image.Memory, nullptr);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 4);
    EXPECT_EQ(image.PixelFormat, 3);
    // With 4 rows, row 3 is the first stored row and sits at Bits.
    EXPECT_EQ(image.RowTable[3], image.Bits);
}

TEST(DIBTest, CountedLockKeepsTheAddress)
{
    TDIB image;
    Load(image, MonoFile(8, 2));
    std::uint8_t* const address = image.Memory;
    image.Lock();
    EXPECT_EQ(image.LockCount, 2);
    EXPECT_EQ(image.Memory, address);
    image.Unlock();
    EXPECT_EQ(image.Memory, address);
    image.Unlock();
    // The last Unlock sets Memory to null but keeps the handle, so the next Lock gets the same
    // address back.
    EXPECT_EQ(image.LockCount, 0);
    EXPECT_EQ(image.Memory, nullptr);
    image.Unlock();  // unbalanced: the count stays at 0
    EXPECT_EQ(image.LockCount, 0);
    image.Lock();
    EXPECT_EQ(image.Memory, address);

    image.Lock();
    // Clear empties the image even while it is locked, and a second Clear on an empty image
    // changes nothing.
    image.Clear();
    ExpectEmpty(image);
    image.Clear();
    ExpectEmpty(image);
}

TEST(DIBTest, BadTypeEmptiesTheImage)
{
    const auto withType = [](char First, char Second) {
        Bytes file = MonoFile(8, 2);
        file[0] = static_cast<std::uint8_t>(First);
        file[1] = static_cast<std::uint8_t>(Second);
        return file;
    };
    // The type must be exactly "BM", in that order and case; an empty stream fails the same check.
    const Bytes files[] = {withType('B', 'A'), withType('M', 'B'), withType('b', 'm'), {}};
    for (const Bytes& file : files) {
        TDIB image;
        Load(image, MonoFile(8, 8));
        // The failed load also drops the 8 by 8 picture loaded before it.
        EXPECT_EQ(LoadError(image, file), "Invalid bitmap file !");
        ExpectEmpty(image);
    }
}

TEST(DIBTest, RejectsHeadersThatDoNotFitTheBlock)
{
    struct Case {
        const char* Name;
        std::function<void(Bytes&)> Damage;
        const char* Message;
    };
    const char* const BadHeader = "Invalid bitmap header !";
    const char* const TooLarge = "Bitmap too large !";
    const char* const Compressed = "Compressed bitmap not supported !";
    // Each case damages a valid 32 by 3 one-bit file of 74 bytes: 14 + 40 + 8 for the palette + 3
    // rows of 4. bfSize must be at least 54 and must cover the headers, colour table and every
    // row. A block over MaxBlockSize counts as too large rather than bad. biSize must be 40,
    // biHeight must be positive, and only uncompressed data loads.
    const Case cases[] = {
        {"bfSize below 54", [](Bytes& F) { Put32At(F, BfSize, 53); }, BadHeader},
        {"bfSize 0", [](Bytes& F) { Put32At(F, BfSize, 0); }, BadHeader},
        {"stream ends inside the file header", [](Bytes& F) { F.resize(6); }, BadHeader},
        {"block over the cap", [](Bytes& F) { Put32At(F, BfSize, 14 + TDIB::MaxBlockSize + 1); }, TooLarge},
        {"bfSize 4 GiB", [](Bytes& F) { Put32At(F, BfSize, 0xFFFFFFFF); }, TooLarge},
        {"rows one byte short", [](Bytes& F) { Put32At(F, BfSize, static_cast<std::uint32_t>(F.size() - 1)); },
         BadHeader},
        {"no room for the colour table",
         [](Bytes& F) {
             Put16At(F, BiBitCount, 8);  // 1024 bytes of colour table; the rows still fit
             Put32At(F, BiWidth, 1);
         },
         BadHeader},
        {"biSize 108", [](Bytes& F) { Put32At(F, BiSize, 108); }, BadHeader},
        {"biSize 0, stream ends after the file header", [](Bytes& F) { F.resize(14); }, BadHeader},
        {"biHeight 0", [](Bytes& F) { Put32At(F, BiHeight, 0); }, BadHeader},
        {"top-down rows", [](Bytes& F) { Put32At(F, BiHeight, static_cast<std::uint32_t>(-2)); }, BadHeader},
        {"negative width", [](Bytes& F) { Put32At(F, BiWidth, static_cast<std::uint32_t>(-8)); }, BadHeader},
        {"width wider than the rows", [](Bytes& F) { Put32At(F, BiWidth, 33); }, BadHeader},
        {"run-length compression", [](Bytes& F) { Put32At(F, BiCompression, 1); }, Compressed},
        {"bit fields", [](Bytes& F) { Put32At(F, BiCompression, 3); }, Compressed},
        {"row bits overflow 32 bits",
         [](Bytes& F) {
             // A width of 0x7FFFFFFF at 24 bits needs more than 2^32 bits per row.
             Put32At(F, BiWidth, 0x7FFFFFFF);
             Put16At(F, BiBitCount, 24);
         },
         TooLarge},
        {"row over the bit cap",
         [](Bytes& F) { Put32At(F, BiWidth, static_cast<std::uint32_t>(TDIB::MaxRowBits + 1)); }, TooLarge},
        {"height over the cap", [](Bytes& F) { Put32At(F, BiHeight, TDIB::MaxHeight + 1); }, TooLarge},
        {"zero-width rows beyond the cap",
         [](Bytes& F) {
             Put32At(F, BiWidth, 0);
             // The height cap still applies when rows take no bytes, so a zero width cannot carry
             // a huge height.
             Put32At(F, BiHeight, 0x7FFFFFFF);
         },
         TooLarge},
        {"bfOffBits inside the file header", [](Bytes& F) { Put32At(F, BfOffBits, 13); }, BadHeader},
        {"bfOffBits inside the info header", [](Bytes& F) { Put32At(F, BfOffBits, 53); }, BadHeader},
        {"bfOffBits past the block", [](Bytes& F) { Put32At(F, BfOffBits, 0xFFFFFFF0); }, BadHeader},
        {"bfOffBits pushes the last row out",
         [](Bytes& F) { Put32At(F, BfOffBits, static_cast<std::uint32_t>(F.size() - 3 * 4 + 1)); },
         BadHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bfOffBits cases are measured on this file: offset 63 ends its 12 bytes of rows at
        // 75, one byte past the 74-byte stream.
        Bytes file = MonoFile(32, 3);
        c.Damage(file);
        TDIB image;
        Load(image, MonoFile(8, 8));
        EXPECT_EQ(LoadError(image, file), c.Message);
        // A failure in any header check leaves the image empty, not partly loaded.
        ExpectEmpty(image);
    }
}

TEST(DIBTest, LoadsUnusualButSoundHeaders)
{
    // Rows right after the three colours in use, inside the room of a full 256-entry table.
    const Bytes shortTable =
        BmpBuilder(Layout(40, 30, 8, {0xFFFFFF, 0, 0x808080})).Bytes();
    // bfSize may exceed what the rows need; here the extra 100 bytes are accepted.
    BmpLayout longerLayout = Layout(9, 2);
    longerLayout.BfSizeDelta = 100;
    // The 62 bytes are the headers and two palette entries of a 1-bit file, with no row data after
    // them.
    Bytes a0Page(62, 0);  // a 600-dpi A0 page whose rows the stream does not hold
    std::copy_n(MonoFile(8, 1).begin(), 62, a0Page.begin());
    constexpr std::int32_t a0Width = 19866, a0Height = 28087;
    // Rows are padded to 32-bit words: (19866 + 31) / 32 * 4 = 2484 bytes.
    const std::uint32_t a0Stride = (a0Width + 31) / 32 * 4;
    Put32At(a0Page, BiWidth, a0Width);
    Put32At(a0Page, BiHeight, a0Height);
    // bfSize claims all 28087 rows, 62 + 2484 * 28087 = 69768170 bytes; the block is sized from
    // that, and the rows missing from the stream read as 0.
    Put32At(a0Page, BfSize, 62 + a0Stride * a0Height);

    struct Case {
        const char* Name;
        Bytes File;
        std::int32_t Width, Height;
    };
    const Case cases[] = {
        {"width 0", MonoFile(0, 4), 0, 4},
        {"bfSize beyond the rows", BmpBuilder(longerLayout).Bytes(), 9, 2},
        {"colour table shorter than its depth", shortTable, 40, 30},
        {"A0 page", a0Page, a0Width, a0Height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIB image;
        Load(image, c.File);
        EXPECT_EQ(image.Width(), c.Width);
        EXPECT_EQ(image.Height(), c.Height);
        EXPECT_EQ(image.LockCount, 1);
        // Bottom-up storage puts the last image row at Bits; with width 0 the stride is 0, so
        // every row is at Bits.
        EXPECT_EQ(image.RowTable[c.Height - 1], image.Bits);
    }
}

// zint's own BMP, checked pixel by pixel against the test-side reader.
TEST(DIBTest, ReadsZintPictureAsTheIndependentReaderDoes)
{
    const Bytes file = testing::ZintBmp("CODE39", "QUINTREL");
    const testing::MonoPage page = testing::MonoPage::FromBmp(file);
    TDIB image;
    Load(image, file);
    ASSERT_EQ(image.Width(), page.Width());
    ASSERT_EQ(image.Height(), page.Height());
    // Pixels are compared only as black or not: the image by its black palette index and the
    // reference reader by its own decoding, so zint's palette order does not matter.
    const auto black = static_cast<std::uint32_t>(image.BlackIndex());
    std::int32_t mismatches = 0;
    for (std::int32_t y = 0; y < page.Height(); ++y)
        for (std::int32_t x = 0; x < page.Width(); ++x)
            mismatches += (image.ReadPixel(x, y) == black) != page.Black(x, y);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace quintrel
