/*
 * Exercises FileExtension and IsIgnoredPictureFile on paths, LoadPicture and IsMonochrome on BMP
 * files, and WriteBmp on loaded pictures. The PictureFiles fixture writes byte arrays built with
 * MonoPage and BmpBuilder into a temporary directory and loads them back. Pixels are compared
 * through PageOf and SamePixels. Files that must fail go through ExpectLoadError, which wants an
 * Exception whose message names the file and a reason. Several tests patch header fields in place
 * at their BMP offsets: 2 file size, 10 start of rows, 14 info header size, 18 width, 22 height,
 * 28 bit count and 46 colours used.
 */
#include "ui/PictureIO.h"

#include "dibunit/Exception.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::BmpLayout;
using testing::Le32;
using testing::MonoPage;
using testing::PutLe32;
using testing::TopDown;

// A small page with something in every corner, so a flipped or shifted row shows.
MonoPage Sample()
{
    MonoPage page(37, 11);
    page.FillRect(0, 0, 3, 1);
    page.FillRect(30, 10, 37, 11);
    page.FillRect(10, 4, 12, 9);
    page.SetBlack(36, 0);
    return page;
}

MonoPage PageOf(const QImage& Picture)
{
    MonoPage page(Picture.width(), Picture.height());
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) page.SetBlack(x, y, qGray(Picture.pixel(x, y)) < 128);
    return page;
}

BmpLayout LayoutOf(std::int32_t Width, std::int32_t Height, std::uint16_t BitCount = 1)
{
    BmpLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.BitCount = BitCount;
    return layout;
}

bool SamePixels(const MonoPage& A, const MonoPage& B)
{
    // Sizes are compared first so the loops never read past the smaller page.
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x)
            if (A.Black(x, y) != B.Black(x, y)) return false;
    return true;
}

class PictureFiles : public ::testing::Test {
protected:
    // Writes Bytes as a file in the temporary directory and returns its path; a failed open is
    // only recorded, and the path is still returned.
    QString Write(const QString& Name, const std::vector<std::uint8_t>& Bytes)
    {
        const QString path = dir_.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
        return path;
    }

    // A one-bit BMP header for a picture far larger than its file: only the header is written.
    QString WriteMonochromeHeader(const QString& Name, std::int32_t Width, std::int32_t Height)
    {
        const BmpLayout layout = LayoutOf(Width, 1);
        std::vector<std::uint8_t> bytes = BmpBuilder(layout).Bytes();
        // Offset 22 is the height field, so the header claims Height rows while the body holds the
        // single row built above.
        PutLe32(bytes, 22, static_cast<std::uint32_t>(Height));
        return Write(Name, bytes);
    }

    // Expects LoadPicture to throw a message that names the file and contains Reason.
    void ExpectLoadError(const QString& Path, const QString& Reason)
    {
        try {
            LoadPicture(Path);
            // Reached only when LoadPicture returns; an exception of another type leaves this
            // function and fails the test.
            ADD_FAILURE() << "no error for " << Path.toStdString();
        } catch (const Exception& e) {
            const QString message = QString::fromStdString(e.Message());
            EXPECT_TRUE(message.contains(Path)) << e.Message();
            // An empty Reason is contained in every message, so such calls check only the file
            // name.
            EXPECT_TRUE(message.contains(Reason, Qt::CaseInsensitive)) << e.Message();
        }
    }

    QTemporaryDir dir_;
};

struct ExtensionCase {
    const char* Path;
    const char* Extension;
    bool Ignored;
};

class Extensions : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extensions, TakenFromTheLastDotOfTheFileName)
{
    EXPECT_EQ(FileExtension(QString::fromLatin1(GetParam().Path)), QString::fromLatin1(GetParam().Extension));
    EXPECT_EQ(IsIgnoredPictureFile(QString::fromLatin1(GetParam().Path)), GetParam().Ignored);
}

// The extension is what follows the last dot of the file name, with its case kept, and a dot in a
// directory name does not count. Only .tif in any case is ignored, not .tiff.
INSTANTIATE_TEST_SUITE_P(Table, Extensions,
                         ::testing::Values(ExtensionCase{"/scans/page.Bmp", ".Bmp", false},
                                           ExtensionCase{"/scans/page.tif", ".tif", true},
                                           ExtensionCase{"/scans/PAGE.TIF", ".TIF", true},
                                           ExtensionCase{"/scans/page.TiF", ".TiF", true},
                                           ExtensionCase{"/scans/page.tiff", ".tiff", false},
                                           ExtensionCase{"/scans/page.tif.bmp", ".bmp", false},
                                           ExtensionCase{"/scans/page.bmp.tif", ".tif", true},
                                           ExtensionCase{"/scans.tif/page", "", false},
                                           ExtensionCase{"/scans/tif", "", false}));

TEST_F(PictureFiles, OneBitPicturesLoadWithTheirPixelsWhicheverWayTheyAreStored)
{
    const MonoPage page = Sample();
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } files[] = {{"white-black.bmp", page.ToBmp(true)},
                 {"black-white.bmp", page.ToBmp(false)},
                 {"top-down.bmp", TopDown(page.ToBmp(true))}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        const QImage picture = LoadPicture(Write(file.Name, file.Bytes));
        EXPECT_TRUE(IsMonochrome(picture));
        EXPECT_TRUE(SamePixels(PageOf(picture), page));
    }
}

TEST_F(PictureFiles, DeeperPicturesLoadButAreNotMonochrome)
{
    // These depths hold the same black-and-white content, yet IsMonochrome must be false, so it
    // follows the stored depth and not the colours in use.
    for (const std::uint16_t bitCount : {4, 8, 24}) {
        SCOPED_TRACE(bitCount);
        BmpLayout layout = LayoutOf(9, 5, bitCount);
        // Only indexed depths take a palette, index 0 white and 1 black; 24-bit pixels are given
        // as colours, 0xFFFFFF white and 0 black.
        if (bitCount <= 8) layout.Palette = {0xFFFFFF, 0x000000};
        BmpBuilder builder(layout);
        builder.Fill(0, 0, 9, 5, bitCount == 24 ? 0xFFFFFFu : 0u);
        builder.Set(2, 3, bitCount == 24 ? 0u : 1u);
        const QImage picture = LoadPicture(Write(QStringLiteral("deep.bmp"), builder.Bytes()));
        EXPECT_FALSE(IsMonochrome(picture));
        EXPECT_EQ(picture.size(), QSize(9, 5));
        EXPECT_EQ(picture.pixel(2, 3), qRgb(0, 0, 0));
        EXPECT_EQ(picture.pixel(3, 3), qRgb(255, 255, 255));
    }
}

TEST_F(PictureFiles, AnAZeroPageAtSixHundredDpiLoads)
{
    // One-bit rows are padded to 4 bytes: 19900 bits take 622 words, 2488 bytes, so the rows come
    // to 69912800 bytes, well under a gibibyte.
    const std::int32_t width = 19900, height = 28100;
    const BmpLayout layout = LayoutOf(width, height);
    std::vector<std::uint8_t> bytes = BmpBuilder(layout).Bytes();
    // Offset 62 is the first pixel byte after 14 + 40 header bytes and two 4-byte colours; 0x80
    // sets its leftmost bit.
    bytes[62] = 0x80;  // the first stored row is the bottom row
    const QImage picture = LoadPicture(Write(QStringLiteral("a0.bmp"), bytes));
    ASSERT_EQ(picture.size(), QSize(width, height));
    EXPECT_TRUE(IsMonochrome(picture));
    EXPECT_EQ(picture.pixel(0, height - 1), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(1, height - 1), qRgb(255, 255, 255));
}

TEST_F(PictureFiles, PicturesOverOneGibibyteAreRefusedBeforeAnyAllocation)
{
    // 100000 one-bit columns make 12500-byte rows, and 100000 rows give 1250000000 bytes, over the
    // 1073741824 of a gibibyte. A negative height, rows stored top first, must be sized the same
    // way.
    ExpectLoadError(WriteMonochromeHeader(QStringLiteral("huge.bmp"), 100000, 100000), QStringLiteral("too large"));
    ExpectLoadError(WriteMonochromeHeader(QStringLiteral("huge-top-down.bmp"), 100000, -100000),
                    QStringLiteral("too large"));

    // At 24 bits, 20000 columns take 60000 bytes a row, and 20000 rows make 1200000000 bytes.
    const BmpLayout deep = LayoutOf(20000, 1, 24);
    std::vector<std::uint8_t> bytes = BmpBuilder(deep).Bytes();
    PutLe32(bytes, 22, 20000);
    ExpectLoadError(Write(QStringLiteral("huge24.bmp"), bytes), QStringLiteral("too large"));
}

TEST_F(PictureFiles, UnreadableFilesThrowAMessageNamingTheFileAndTheReason)
{
    const std::vector<std::uint8_t> bmp = Sample().ToBmp();
    ExpectLoadError(dir_.filePath(QStringLiteral("missing.bmp")), QStringLiteral("No such file"));

    // The first bytes of a PNG file under a .bmp name.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    ExpectLoadError(Write(QStringLiteral("renamed.bmp"), png), QStringLiteral("not a BMP picture"));

    // The reader is the one the extension names, never one guessed from the content.
    ExpectLoadError(Write(QStringLiteral("picture.xyz"), bmp), QStringLiteral("Unsupported image format"));
    ExpectLoadError(Write(QStringLiteral("noextension"), bmp), QStringLiteral("Unsupported image format"));

    const std::vector<std::uint8_t> cut(bmp.begin(), bmp.end() - 1);
    ExpectLoadError(Write(QStringLiteral("cut.bmp"), cut), QStringLiteral("ends before its last row"));
    // 58 bytes end after the headers and one 4-byte colour of the two a one-bit file needs.
    const std::vector<std::uint8_t> noColours(bmp.begin(), bmp.begin() + 58);
    ExpectLoadError(Write(QStringLiteral("no-colours.bmp"), noColours), QStringLiteral("ends before its colours"));
}

// The Sample page under headers that our own one-bit reading leaves to Qt's reader.
std::vector<std::uint8_t> WithFourColoursUsed()
{
    const MonoPage page = Sample();
    BmpLayout layout = LayoutOf(page.Width(), page.Height());
    layout.Palette = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00};
    BmpBuilder builder(layout);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) builder.Set(x, y, page.Black(x, y) ? 1 : 0);
    std::vector<std::uint8_t> bytes = builder.Bytes();
    // Offset 46, colours used, is set to 4 to match the four-entry palette the builder wrote.
    PutLe32(bytes, 46, 4);
    return bytes;
}

// The older 12-byte info header, with 16-bit sizes and colours of three bytes.
std::vector<std::uint8_t> WithCoreHeader()
{
    const std::vector<std::uint8_t> plain = Sample().ToBmp();
    // A 14-byte file header, the 12-byte core header and two 3-byte colours, so rows begin at byte
    // 32.
    const std::size_t rowsStart = 14 + 12 + 2 * 3;
    std::vector<std::uint8_t> bytes(rowsStart);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 10, static_cast<std::uint32_t>(rowsStart));
    PutLe32(bytes, 14, 12);
    const std::uint32_t width = Le32(plain, 18), height = Le32(plain, 22);
    // The core header packs a 16-bit width and height into bytes 18 to 21, width first.
    PutLe32(bytes, 18, width | height << 16);
    PutLe32(bytes, 22, 1 | 1 << 16);  // one plane, one bit per pixel
    // The first colour is bytes 26 to 28; the second, bytes 29 to 31, stays zero.
    bytes[26] = bytes[27] = bytes[28] = 0xFF;  // white, then black
    bytes.insert(bytes.end(), plain.begin() + static_cast<std::ptrdiff_t>(Le32(plain, 10)), plain.end());
    PutLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

// Qt's reader takes such a file cut short for a whole picture, its missing rows holding
// whatever memory held: a read would then see bars that are not in the file.
TEST_F(PictureFiles, OneBitFilesLeftToQtAreReadWholeOrRefused)
{
    for (const auto& [name, bytes] : {std::pair{"four-colours.bmp", WithFourColoursUsed()},
                                      std::pair{"core-header.bmp", WithCoreHeader()}}) {
        SCOPED_TRACE(name);
        const QImage whole = LoadPicture(Write(QString::fromLatin1(name), bytes));
        EXPECT_TRUE(IsMonochrome(whole));
        EXPECT_TRUE(SamePixels(PageOf(whole), Sample()));
        // Sample rows take 8 bytes each, so the four-colour file is 70 + 88 = 158 bytes and the
        // core one 32 + 88 = 120. Both cuts, one byte or half, fall inside the rows.
        for (const std::size_t cut : {std::size_t{1}, bytes.size() / 2}) {
            const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
            ExpectLoadError(Write(QStringLiteral("cut-") + QString::fromLatin1(name), shorter),
                            QStringLiteral("ends before its last row"));
        }
    }
}

TEST_F(PictureFiles, DeeperFilesCutShortAreRefused)
{
    for (const std::uint16_t bitCount : {4, 8, 24, 32}) {
        SCOPED_TRACE(bitCount);
        std::vector<std::uint8_t> bytes = BmpBuilder(LayoutOf(9, 5, bitCount)).Bytes();
        bytes.pop_back();
        ExpectLoadError(Write(QStringLiteral("cut-deep.bmp"), bytes), QStringLiteral("ends before its last row"));
    }
}

// Sizes whose row length times row count leaves 64 bits, which the check of a file's
// length against its rows must not compute.
TEST_F(PictureFiles, HeadersWithImpossibleSizesAreRefused)
{
    const struct {
        std::uint32_t Width, Height;
        std::uint16_t BitCount;
    } headers[] = {{0x80000001u, 0x80000001u, 0xFFFF}, {0x7FFFFFFFu, 0x7FFFFFFFu, 0xFFFF}, {0x7FFFFFFFu, 1, 0xFFFF}};
    for (const auto& header : headers) {
        std::vector<std::uint8_t> bytes = Sample().ToBmp();
        PutLe32(bytes, 18, header.Width);
        PutLe32(bytes, 22, header.Height);
        bytes[28] = static_cast<std::uint8_t>(header.BitCount);
        // The bit count is a little-endian 16-bit field at bytes 28 and 29.
        bytes[29] = static_cast<std::uint8_t>(header.BitCount >> 8);
        ExpectLoadError(Write(QStringLiteral("impossible.bmp"), bytes), QString());
    }
}

// Opening a pipe for reading would keep the window waiting for a writer.
TEST_F(PictureFiles, APipeIsRefusedWithoutWaiting)
{
    const QString pipe = dir_.filePath(QStringLiteral("pipe.bmp"));
    // mkfifo returns 0 once the named pipe exists.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ExpectLoadError(pipe, QStringLiteral("not a regular file"));
}

TEST_F(PictureFiles, TheExtensionIsMatchedWithoutRegardToCase)
{
    EXPECT_TRUE(IsMonochrome(LoadPicture(Write(QStringLiteral("PAGE.BMP"), Sample().ToBmp()))));
}

struct BmpFields {
    std::uint32_t FileSize, OffBits, InfoSize, ColorsUsed;
    std::int32_t Width, Height;
    std::uint16_t BitCount;
};

BmpFields FieldsOf(const std::vector<std::uint8_t>& B)
{
    return {Le32(B, 2),
            Le32(B, 10),
            Le32(B, 14),
            Le32(B, 46),
            static_cast<std::int32_t>(Le32(B, 18)),
            static_cast<std::int32_t>(Le32(B, 22)),
            static_cast<std::uint16_t>(Le32(B, 28) & 0xFFFF)};
}

TEST_F(PictureFiles, WrittenOneBitBytesHaveTheLayoutTheImageUnitReads)
{
    const MonoPage page = Sample();
    for (const bool blackIsOne : {true, false}) {
        SCOPED_TRACE(blackIsOne);
        std::vector<std::uint8_t> bytes;
        // Each palette order is loaded and written again, so the writer must produce the same
        // layout from either.
        WriteBmp(LoadPicture(Write(QStringLiteral("page.bmp"), page.ToBmp(blackIsOne))), bytes);
        ASSERT_GE(bytes.size(), 62u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        const BmpFields fields = FieldsOf(bytes);
        EXPECT_EQ(fields.FileSize, bytes.size());
        EXPECT_EQ(fields.InfoSize, 40u);
        // Two 4-byte colours follow the 40-byte info header.
        EXPECT_EQ(fields.OffBits, 14u + 40u + 2u * 4u);
        EXPECT_EQ(fields.Width, page.Width());
        EXPECT_EQ(fields.Height, page.Height()) << "positive: rows bottom row first";
        EXPECT_EQ(fields.BitCount, 1);
        // Sample's 37 columns take 8 bytes a row, so its 11 rows make 62 + 88 = 150 bytes.
        EXPECT_EQ(bytes.size(), 62u + 8u * static_cast<std::size_t>(page.Height()));
        EXPECT_TRUE(SamePixels(MonoPage::FromBmp(bytes), page));
    }
}

TEST_F(PictureFiles, AOneBitPictureWithOneColourIsWrittenWithTwo)
{
    // A one-entry colour table, while pixel (3, 1) uses index 1, which the table lacks.
    QImage picture(8, 2, QImage::Format_Mono);
    picture.fill(0);
    picture.setPixel(3, 1, 1);
    picture.setColorTable({qRgb(255, 255, 255)});
    std::vector<std::uint8_t> bytes;
    WriteBmp(picture, bytes);
    EXPECT_EQ(FieldsOf(bytes).OffBits, 62u);
    // Colours are 4 bytes each from offset 54; the mask keeps the three colour bytes.
    EXPECT_EQ(Le32(bytes, 54) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Le32(bytes, 58) & 0xFFFFFF, 0u) << "the missing colour is black";
    EXPECT_TRUE(MonoPage::FromBmp(bytes).Black(3, 1));
    EXPECT_FALSE(MonoPage::FromBmp(bytes).Black(3, 0));
}

TEST_F(PictureFiles, WritingReplacesWhatTheVectorHeld)
{
    // Five 0xAA bytes must be replaced, not appended to: the output starts with B and its size
    // field matches the vector.
    std::vector<std::uint8_t> bytes(5, 0xAA);
    WriteBmp(LoadPicture(Write(QStringLiteral("page.bmp"), Sample().ToBmp())), bytes);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(FieldsOf(bytes).FileSize, bytes.size());
}

} // namespace
} // namespace quintrel
