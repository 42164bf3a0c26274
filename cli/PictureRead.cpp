#include "PictureRead.h"

#include "../engine/ScanDriver.h"
#include "../engine/ScanHost.h"
#include "../engine/TickCount.h"
#include "../ui/Overlay.h"
#include "../ui/PictureIO.h"

#include <QFile>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quintrel::cli {
namespace {

// The host of one file's read. It owns the picture for the read's whole life; when no
// annotation is wanted it lets the picture go as soon as the read has its BMP bytes,
// so that a big page is not held twice.
class BatchHost final : public ScanHost {
public:
    BatchHost(QImage Picture, ScanSettings Settings, bool KeepPicture)
        : picture_(std::move(Picture)), settings_(Settings), keepPicture_(KeepPicture)
    {
    }

    std::uint32_t TickCount() override { return GetTickCount(); }
    void ClearResults() override {}  // nothing is shown before the report
    void WritePictureAsBmp(std::vector<std::uint8_t>& Bytes) override
    {
        WriteBmp(picture_, Bytes);
        if (!keepPicture_) picture_ = QImage();
    }
    ScanSettings ReadSettings() override { return settings_; }
    void DisableRead() override {}  // there is no button to disable
    void DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                         const std::string& Data) override
    {
        bands_.push_back({FirstRow, LastRow});
        if (keepPicture_) quintrel::DrawCodeOverlay(picture_, FirstRow, LastRow, Area, Data);
    }
    void ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs) override
    {
        // The overlay of each code comes right before it joins the list, so the i-th band is the i-th code's.
        codes_.clear();
        for (std::int32_t i = 0; i < Codes.Count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            codes_.push_back({Codes.Items[index], index < bands_.size() ? bands_[index] : CodeBand{}});
        }
        elapsedMs_ = ElapsedMs;
    }

    const QImage& Picture() const { return picture_; }
    std::vector<ReadCode> TakeCodes() { return std::move(codes_); }
    std::optional<std::uint32_t> ElapsedMs() const { return elapsedMs_; }

private:
    QImage picture_;
    ScanSettings settings_;
    bool keepPicture_;
    std::vector<CodeBand> bands_;
    std::vector<ReadCode> codes_;
    std::optional<std::uint32_t> elapsedMs_;
};

std::string ErrnoText(int Error) { return std::generic_category().message(Error); }

// Opens a file by the bytes of its name, which need not be UTF-8 and so may have no QString form.
// A pipe or a device named as a picture could keep the batch waiting for ever: a file to
// read is opened without waiting for a writer, and only a regular file is kept.
std::optional<std::string> OpenByBytePath(QFile& File, const std::string& Path, QIODevice::OpenMode Mode)
{
    const bool reading = !Mode.testFlag(QIODevice::WriteOnly);
    const int flags = reading ? O_RDONLY | O_NONBLOCK | O_CLOEXEC : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int descriptor = ::open(Path.c_str(), flags, 0666);
    if (descriptor < 0) return ErrnoText(errno);
    struct stat status {};
    if (reading && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor);
        return "not a regular file";
    }
    if (!File.open(descriptor, Mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return File.errorString().toStdString();
    }
    return std::nullopt;
}

QString DisplayName(const std::string& Path) { return QFile::decodeName(QByteArray::fromStdString(Path)); }

QImage LoadPictureByBytePath(const std::string& Path)
{
    QFile file;
    if (const std::optional<std::string> error = OpenByBytePath(file, Path, QIODevice::ReadOnly))
        throw Exception("cannot open the file: " + *error);
    return DecodePicture(file, DisplayName(Path));
}

std::optional<std::string> SavePng(const QImage& Picture, const std::string& Path)
{
    QFile file;
    if (const std::optional<std::string> error = OpenByBytePath(file, Path, QIODevice::WriteOnly))
        return "cannot write " + Path + ": " + *error;
    if (!Picture.save(&file, "PNG")) return "cannot write " + Path + ": " + file.errorString().toStdString();
    return std::nullopt;
}

// The message of whatever ended a file's load or read.
std::string CurrentFailureText()
{
    try {
        throw;
    } catch (const Exception& failure) {
        return failure.Message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown failure";
    }
}

void ReadLoadedPicture(QImage Picture, const ScanSettings& Settings, const std::string& AnnotationPath,
                       FileRead& Read)
{
    const bool annotate = !AnnotationPath.empty();
    BatchHost host(std::move(Picture), Settings, annotate);
    ScanRead(host);
    Read.Codes = host.TakeCodes();
    Read.ElapsedMs = host.ElapsedMs();
    if (annotate) Read.Error = SavePng(host.Picture(), AnnotationPath);
}

} // namespace

FileRead ReadPictureFile(const std::string& Path, const ScanSettings& Settings, const std::string& AnnotationPath)
{
    FileRead read;
    read.Path = Path;
    read.Symbology = Settings.Symbology;
    try {
        // The window passes these over without a word; a batch names every file it did not read.
        if (IsIgnoredPictureFile(DisplayName(Path))) {
            read.Error = "not read: .tif files are passed over";
            return read;
        }
        QImage picture = LoadPictureByBytePath(Path);
        read.Width = picture.width();
        read.Height = picture.height();
        if (!IsMonochrome(picture)) {
            read.Error = "not a 1-bit picture: only pictures of one bit per pixel are read";
            return read;
        }
        ReadLoadedPicture(std::move(picture), Settings, AnnotationPath, read);
    } catch (...) {
        read.Error = CurrentFailureText();
    }
    return read;
}

} // namespace quintrel::cli
