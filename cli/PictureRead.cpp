#include "PictureRead.h"

#include "AnnotationNames.h"
#include "SafeFile.h"
#include "engine/TickCount.h"
#include "quintrel/Error.h"
#include "quintrel/ReadBarcodes.h"
#include "ui/Overlay.h"
#include "ui/PictureIO.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quintrel::cli {
namespace {

std::string ErrnoText(int Error) { return std::generic_category().message(Error); }

// Opens a file by the bytes of its name, which need not be UTF-8 and so may have no QString form.
// A pipe or a device named as a picture could keep the batch waiting for ever: a file to
// read is opened without waiting for a writer, and only a regular file is kept.
std::optional<std::string> OpenByBytePath(QFile& File, const std::string& Path)
{
    const int descriptor = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return ErrnoText(errno);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return "not a regular file";
    }
    if (!File.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return File.errorString().toStdString();
    }
    return std::nullopt;
}

QString DisplayName(const std::string& Path) { return QFile::decodeName(QByteArray::fromStdString(Path)); }

QImage LoadPictureByBytePath(const std::string& Path)
{
    QFile file;
    if (const std::optional<std::string> error = OpenByBytePath(file, Path))
        throw Error("cannot open the file: " + *error);
    return DecodePicture(file, DisplayName(Path));
}

// The bit value of the bars: the first black entry of the two colours a 1-bit picture
// has, a missing colour being black, as the window's read takes it.
std::uint8_t BarBitOf(const QImage& Picture)
{
    QList<QRgb> colours = Picture.colorTable();
    colours.resize(2, qRgb(0, 0, 0));
    return (colours[0] & 0x00FFFFFF) != 0 && (colours[1] & 0x00FFFFFF) == 0 ? 1 : 0;
}

std::optional<std::string> WriteAnnotation(QImage Picture, const std::vector<Barcode>& Codes, const std::string& Path)
{
    for (const Barcode& code : Codes)
        DrawCodeOverlay(Picture, code.BandFirst, code.BandLast,
                        {code.Area.Left, code.Area.Top, code.Area.Right, code.Area.Bottom}, code.Text);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Picture.save(&buffer, "PNG")) return "cannot write the annotation " + Path + ": the picture could not be encoded";
    if (const std::optional<std::string> failure = WriteFileWhole(Path, {png.constData(), static_cast<std::size_t>(png.size())}))
        return "cannot write the annotation " + Path + ": " + *failure;
    return std::nullopt;
}

// The message of whatever ended a file's load or read.
std::string CurrentFailureText()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown failure";
    }
}

void ReadLoadedPicture(const QImage& Picture, const ReaderOptions& Options, const std::string& AnnotationStem,
                       PageRead& Read)
{
    const ImageView view(Picture.constBits(), Picture.width(), Picture.height(), Picture.bytesPerLine(),
                         PixelFormat::Mono1, BarBitOf(Picture));
    const std::uint32_t start = GetTickCount();
    Read.Codes = ReadBarcodes(view, Options);
    Read.ElapsedMs = ElapsedMilliseconds(start, GetTickCount());
    if (!AnnotationStem.empty()) Read.Error = WriteAnnotation(Picture, Read.Codes, AnnotationPath(AnnotationStem, 1, 1));
}

} // namespace

std::vector<PageRead> ReadPictureFile(const std::string& Path, const ReaderOptions& Options,
                                      const std::string& AnnotationStem)
{
    PageRead read;
    read.Path = Path;
    try {
        QImage picture = LoadPictureByBytePath(Path);
        read.Width = picture.width();
        read.Height = picture.height();
        if (!IsMonochrome(picture)) {
            read.Error = "not a 1-bit picture: only pictures of one bit per pixel are read";
            return {read};
        }
        // A 1-bit QImage keeps the leftmost pixel in the most significant bit, as the view wants.
        if (picture.format() != QImage::Format_Mono) picture = picture.convertToFormat(QImage::Format_Mono);
        ReadLoadedPicture(picture, Options, AnnotationStem, read);
    } catch (...) {
        read.Error = CurrentFailureText();
    }
    return {read};
}

} // namespace quintrel::cli
