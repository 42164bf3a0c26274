// Any bytes through the loading that the window and the command line share: the reader
// chosen by the file's extension, then, for a one-bit picture, its BMP bytes and a read.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "engine/BmpRead.h"
#include "ui/PictureIO.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QtEndian>

#include <array>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using namespace quintrel;
using quintrel::fuzz::Require;

namespace {

// Half the inputs are BMP files, the format users are asked for; the rest spread over
// the other readers a renamed file can reach, and names Qt has no reader for.
constexpr std::array<const char*, 13> OtherNames = {"p.png", "p.gif", "p.jpg", "p.ico", "p.cur", "p.pbm", "p.pgm",
                                                    "p.ppm", "p.xbm", "p.xpm", "p.tif", "p",     "p.BMP"};

QString NameFor(std::uint8_t Selector)
{
    return QString::fromLatin1(Selector < 128 ? "p.bmp" : OtherNames[(Selector - 128) % OtherNames.size()]);
}

// A file of a few kilobytes can announce a picture of a gigabyte, which the readers
// allocate before they find the rows missing. Larger pictures run the same code over
// more rows, only more slowly, so they are passed over; the limits on what can be held
// are the bad-file table's to test.
constexpr qint64 MaxAnnouncedPixels = qint64{1} << 18;

bool AnnouncesHugePicture(const QByteArray& File, const QString& Name)
{
    // Our own BMP reading takes the size from an info header of 40 bytes or more.
    const auto le32 = [&](qsizetype At) { return qFromLittleEndian<qint32>(File.constData() + At); };
    if (File.startsWith("BM") && File.size() >= 26 && le32(14) >= 40 &&
        std::abs(qint64{le32(18)} * le32(22)) > MaxAnnouncedPixels)
        return true;
    QBuffer buffer;
    buffer.setData(File);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(Name).suffix().toLower().toLatin1());
    const QSize size = reader.size();
    return size.isValid() && qint64{size.width()} * size.height() > MaxAnnouncedPixels;
}

// Our own reading of plain one-bit BMP files must see the same pixels as Qt's reader.
void CheckAgainstQtReader(const QByteArray& File, const QImage& Ours)
{
    QBuffer buffer;
    buffer.setData(File);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage theirs;
    if (!reader.read(&theirs)) return;
    Require(theirs.convertToFormat(QImage::Format_RGB32) == Ours.convertToFormat(QImage::Format_RGB32),
            "the same pixels as Qt's reader");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
    // Loading and reading need no display, as on a server running batches.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's readers warn about every oddity of a damaged file; the findings are what counts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static auto application = std::make_unique<QGuiApplication>(*Argc, *Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1 + fuzz::SettingsBytes) return 0;
    const std::span<const std::uint8_t> input(Data, Size);
    const QString name = NameFor(input[0]);
    const ScanSettings settings = fuzz::SettingsFrom(input.subspan<1, fuzz::SettingsBytes>());
    const std::span<const std::uint8_t> file = input.subspan(1 + fuzz::SettingsBytes);
    const QByteArray bytes(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));

    if (AnnouncesHugePicture(bytes, name)) return 0;

    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImage picture;
    try {
        picture = DecodePicture(source, name);
    } catch (const Exception&) {
        return 0;  // refused with a message, as the window and the command line report it
    }
    Require(!picture.isNull(), "a picture that loaded has pixels");
    if (!IsMonochrome(picture)) return 0;
    if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) CheckAgainstQtReader(bytes, picture);

    std::vector<std::uint8_t> bmp;
    WriteBmp(picture, bmp);
    try {
        const ReadResult result = ReadBmpBytes(bmp, settings);
        Require(result.Codes.Count <= settings.MaxCodes, "no more codes than asked for");
    } catch (const Exception&) {
        Require(false, "a one-bit picture that loaded is read without an error");
    }
    return 0;
}
