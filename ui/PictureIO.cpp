#include "PictureIO.h"

#include "dibunit/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QIODevice>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace quintrel {
namespace {

constexpr int MaxPictureMegabytes = static_cast<int>(MaxPictureBytes >> 20);
// Qt's reader reserves 32 bits a pixel whatever the depth it decodes.
constexpr int QtReservedBitsPerPixel = 32;

constexpr qsizetype FileHeaderSize = 14;
constexpr std::uint32_t MinInfoSize = 40;
constexpr std::uint32_t MaxInfoSize = 124;
constexpr qsizetype MonochromePaletteSize = 2 * 4;
constexpr qsizetype BmpHeadSize = FileHeaderSize + MaxInfoSize + MonochromePaletteSize;

// The fields of a BMP file's headers that decide how its rows are read.
struct BmpLayout {
    std::uint32_t OffBits = 0;
    std::uint32_t InfoSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;  // negative when the rows are stored top row first
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
};

[[noreturn]] void ThrowLoadError(const QString& Path, const QString& Reason)
{
    throw Exception(QStringLiteral("Cannot load the picture \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(Path), Reason)
                        .toStdString());
}

void RequireFitsInMemory(const QString& Path, std::int64_t Width, std::int64_t Height, int BitsPerPixel)
{
    const std::int64_t bytesPerLine = (Width * BitsPerPixel + 31) / 32 * 4;
    if (Height > 0 && bytesPerLine > MaxPictureBytes / Height)
        ThrowLoadError(Path, QStringLiteral("at %1 x %2 pixels it is too large to hold (more than %3 MiB)")
                                 .arg(Width)
                                 .arg(Height)
                                 .arg(MaxPictureMegabytes));
}

std::uint32_t Le32(const QByteArray& Bytes, qsizetype At)
{
    const auto byte = [&](qsizetype I) { return static_cast<std::uint32_t>(static_cast<uchar>(Bytes[At + I])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint16_t Le16(const QByteArray& Bytes, qsizetype At)
{
    return static_cast<std::uint16_t>(static_cast<uchar>(Bytes[At]) | static_cast<uchar>(Bytes[At + 1]) << 8);
}

// Qt's reader takes these info header sizes for the common header and its later
// extensions; any other size it reads as the oldest, 12-byte header.
bool IsWindowsInfoSize(std::uint32_t InfoSize)
{
    return InfoSize == 40 || InfoSize == 64 || InfoSize == 108 || InfoSize == 124;
}

// The layout of a BMP whose info header is the common one or an extension of it;
// nothing for the older header, which Qt's reader handles alone.
std::optional<BmpLayout> ReadBmpLayout(const QByteArray& Head)
{
    if (Head.size() < FileHeaderSize + MinInfoSize) return std::nullopt;
    BmpLayout layout;
    layout.OffBits = Le32(Head, 10);
    layout.InfoSize = Le32(Head, 14);
    if (!IsWindowsInfoSize(layout.InfoSize)) return std::nullopt;
    layout.Width = static_cast<std::int32_t>(Le32(Head, 18));
    layout.Height = static_cast<std::int32_t>(Le32(Head, 22));
    layout.BitCount = Le16(Head, 28);
    layout.Compression = Le32(Head, 30);
    layout.ColorsUsed = Le32(Head, 46);
    return layout;
}

// A one-bit, uncompressed BMP with its two colours and rows where they belong. We
// read these ourselves: Qt's reader refuses pictures of more than 16384 x 16384
// pixels, fewer than a 600-dpi A0 page holds.
bool IsPlainMonochrome(const BmpLayout& Layout)
{
    return Layout.InfoSize <= MaxInfoSize && Layout.BitCount == 1 && Layout.Compression == 0 && Layout.Width > 0 &&
           Layout.Height != 0 && (Layout.ColorsUsed == 0 || Layout.ColorsUsed == 2) &&
           Layout.OffBits >= FileHeaderSize + Layout.InfoSize + MonochromePaletteSize;
}

QList<QRgb> MonochromePalette(const QByteArray& Head, const BmpLayout& Layout, const QString& Path)
{
    if (Head.size() < FileHeaderSize + Layout.InfoSize + MonochromePaletteSize)
        ThrowLoadError(Path, QStringLiteral("the file ends before its colours"));
    QList<QRgb> palette;
    for (qsizetype entry = 0; entry < 2; ++entry) {
        const std::uint32_t quad = Le32(Head, FileHeaderSize + Layout.InfoSize + 4 * entry);  // blue, green, red, 0
        palette.append(0xFF000000u | (quad & 0x00FFFFFFu));
    }
    return palette;
}

QImage ReadMonochromeRows(QIODevice& File, const QByteArray& Head, const BmpLayout& Layout, const QString& Path)
{
    const std::int64_t height = std::abs(std::int64_t{Layout.Height});
    RequireFitsInMemory(Path, Layout.Width, height, 1);
    QImage picture(Layout.Width, static_cast<int>(height), QImage::Format_Mono);
    if (picture.isNull()) ThrowLoadError(Path, QStringLiteral("there is not enough memory to hold it"));
    picture.setColorTable(MonochromePalette(Head, Layout, Path));
    // A one-bit QImage row and a BMP row are both padded to a multiple of 4 bytes.
    const qsizetype stride = picture.bytesPerLine();
    if (!File.seek(Layout.OffBits)) ThrowLoadError(Path, QStringLiteral("the file ends before its rows"));
    for (int stored = 0; stored < picture.height(); ++stored) {
        const int row = Layout.Height > 0 ? picture.height() - 1 - stored : stored;
        if (File.read(reinterpret_cast<char*>(picture.scanLine(row)), stride) != stride)
            ThrowLoadError(Path, QStringLiteral("the file ends before its last row"));
    }
    return picture;
}

constexpr std::uint32_t CoreInfoSize = 12;  // the oldest header: 16-bit sizes, 3-byte colours
constexpr std::uint32_t BitFieldsCompression = 3;

// Where the rows of an uncompressed BMP lie, from its headers: after the colour table,
// or at bfOffBits when that lies further on, as Qt's reader takes them.
struct StoredRows {
    qint64 Start = 0;
    qint64 Stride = 0;
    qint64 Count = 0;
};

// Nothing for compressed rows, whose length only their decoding tells.
std::optional<StoredRows> UncompressedRows(const QByteArray& Head)
{
    if (Head.size() < FileHeaderSize + 4) return std::nullopt;
    const std::uint32_t infoSize = Le32(Head, 14);
    qint64 width = 0, height = 0, colours = 0, colourSize = 4, masks = 0;
    std::uint16_t bitCount = 0;
    if (!IsWindowsInfoSize(infoSize) && Head.size() >= FileHeaderSize + CoreInfoSize) {
        width = Le16(Head, 18);
        height = Le16(Head, 20);
        bitCount = Le16(Head, 24);
        colours = bitCount <= 8 ? qint64{1} << bitCount : 0;
        colourSize = 3;
    } else if (const std::optional<BmpLayout> layout = ReadBmpLayout(Head)) {
        if (layout->Compression != 0 && layout->Compression != BitFieldsCompression) return std::nullopt;
        width = layout->Width;
        height = std::abs(qint64{layout->Height});
        bitCount = layout->BitCount;
        colours = bitCount > 8 ? 0 : layout->ColorsUsed != 0 ? layout->ColorsUsed : qint64{1} << bitCount;
        masks = layout->Compression == BitFieldsCompression && infoSize == MinInfoSize ? 3 * 4 : 0;
    } else {
        return std::nullopt;
    }
    const qint64 tableEnd = FileHeaderSize + std::max(infoSize, CoreInfoSize) + masks + colourSize * colours;
    return StoredRows{std::max<qint64>(Le32(Head, 10), tableEnd), (width * bitCount + 31) / 32 * 4, height};
}

// Qt's reader takes a BMP that ends before its last row for a whole picture and leaves
// the rows it could not read holding whatever the memory held before; such a file is
// refused instead, as our own reading of one-bit files refuses it.
void RequireRowsInFile(const QIODevice& File, const QByteArray& Head, const QString& Path)
{
    const std::optional<StoredRows> rows = UncompressedRows(Head);
    if (!rows || File.isSequential() || rows->Stride <= 0) return;
    const qint64 available = File.size() - File.pos();
    // Divided, not multiplied: a header's sizes can make the product overflow.
    if (rows->Start > available || rows->Count > (available - rows->Start) / rows->Stride)
        ThrowLoadError(Path, QStringLiteral("the file ends before its last row"));
}

QImage ReadWithQt(QIODevice& File, const QByteArray& Format, const QString& Path)
{
    QImageReader reader(&File, Format);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(MaxPictureMegabytes);
    if (const QSize size = reader.size(); size.isValid())
        RequireFitsInMemory(Path, size.width(), size.height(), QtReservedBitsPerPixel);
    QImage picture;
    if (!reader.read(&picture)) ThrowLoadError(Path, reader.errorString());
    return picture;
}

// Appends whatever is written straight to the vector, so the picture's bytes are
// not gathered in a buffer of their own first.
class VectorDevice final : public QIODevice {
public:
    explicit VectorDevice(std::vector<std::uint8_t>& Bytes) : bytes_(Bytes) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        bytes_.insert(bytes_.end(), Data, Data + Size);
        return Size;
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Room for the headers and the largest colour table besides the rows.
constexpr qsizetype BmpHeaderRoom = FileHeaderSize + MinInfoSize + 256 * 4;

// The image unit always takes two colours for a one-bit picture; Qt writes only
// as many as the picture has, so a shorter table is completed. The missing colour
// is black, which is how Qt shows an index without a colour.
QImage WithTwoColours(const QImage& Picture)
{
    QImage completed = Picture;
    QList<QRgb> table = Picture.colorTable();
    table.resize(2, qRgb(0, 0, 0));
    completed.setColorTable(table);
    return completed;
}

} // namespace

QString FileExtension(const QString& Path)
{
    const QString name = QFileInfo(Path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool IsIgnoredPictureFile(const QString& Path)
{
    return FileExtension(Path).compare(QStringLiteral(".tif"), Qt::CaseInsensitive) == 0;
}

QImage LoadPicture(const QString& Path)
{
    // Opening a pipe would keep the window waiting for a writer that never comes.
    if (const QFileInfo info(Path); info.exists() && !info.isFile())
        ThrowLoadError(Path, QStringLiteral("it is not a regular file"));
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) ThrowLoadError(Path, file.errorString());
    return DecodePicture(file, Path);
}

QImage DecodePicture(QIODevice& Source, const QString& Name)
{
    const QByteArray format = FileExtension(Name).mid(1).toLower().toLatin1();
    if (format == "bmp") {
        const QByteArray head = Source.peek(BmpHeadSize);
        if (!head.startsWith("BM")) ThrowLoadError(Name, QStringLiteral("it is not a BMP picture"));
        if (const std::optional<BmpLayout> layout = ReadBmpLayout(head)) {
            if (IsPlainMonochrome(*layout)) return ReadMonochromeRows(Source, head, *layout, Name);
            RequireFitsInMemory(Name, layout->Width, std::abs(std::int64_t{layout->Height}), QtReservedBitsPerPixel);
        }
        RequireRowsInFile(Source, head, Name);
    }
    return ReadWithQt(Source, format, Name);
}

bool IsMonochrome(const QImage& Picture)
{
    return Picture.depth() == 1;
}

void WriteBmp(const QImage& Picture, std::vector<std::uint8_t>& Bytes)
{
    Bytes.clear();
    Bytes.reserve(static_cast<std::size_t>(Picture.sizeInBytes() + BmpHeaderRoom));
    VectorDevice device(Bytes);
    const bool written = IsMonochrome(Picture) && Picture.colorCount() < 2 ? WithTwoColours(Picture).save(&device, "BMP")
                                                                            : Picture.save(&device, "BMP");
    if (!written) throw Exception("Cannot write the picture as BMP bytes.");
}

} // namespace quintrel
