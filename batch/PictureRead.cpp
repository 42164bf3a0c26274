/*
 * Turns a picture file, bytes held in memory, or a planned input into one PageRead per page. Both
 * the file and the bytes go through ReadOpenedPicture. It drives a PageLoop with an opener and,
 * when an annotator is given, a per-page hook that writes the annotated PNG. PageReadOf converts
 * each PageResult. BatchFileReading builds the settings shared by the batch, pointing the reader
 * and the pictures at the same memory budget. ReadInput skips reading for an input that already
 * carries an error.
 */
#include "PictureRead.h"

#include "AnnotationNames.h"
#include "SafeFile.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace quintrel::batch {
namespace {

PictureFile OpenPicture(const std::string& Path, const PictureOptions& Options)
{
    // "-" is opened as a stream on the standard input descriptor, not by name.
    if (Path == StandardInputPath) return PictureFile::FromStream(STDIN_FILENO, Options);
    return PictureFile::Open(Path, Options);
}

std::optional<std::string> WriteAnnotation(const Annotator& Annotations, const Page& Decoded,
                                           const std::vector<Barcode>& Codes, const std::string& Path)
{
    WholeFileWriter png(Path);
    std::optional<std::string> failure = Annotations.Annotate(Decoded.View(), Codes, png);
    // Finish runs only when annotating succeeded, so the first failure is the one reported.
    if (!failure) failure = png.Finish();
    if (failure) return "cannot write the annotation " + Path + ": " + *failure;
    return std::nullopt;
}

PageRead PageReadOf(const std::string& Path, PageResult&& Result)
{
    PageRead read;
    read.Path = Path;
    // A file that did not open is reported as its one page.
    read.Page = std::max(Result.Page, 1);
    read.Pages = std::max(Result.Pages, 1);
    // A width of zero or less means no picture was loaded, and the size stays empty (null in
    // JSON).
    if (Result.Width > 0) {
        read.Width = Result.Width;
        read.Height = Result.Height;
    }
    // An unknown resolution stays empty.
    if (Result.Resolution > 0) read.Dpi = Result.Resolution;
    read.ElapsedMs = Result.ElapsedMs;
    read.Codes = std::move(Result.Barcodes);
    read.Error = std::move(Result.Error);
    return read;
}

// Every page of the file that Open gives, named Path, through the page loop that the
// Python module's reads share.
std::vector<PageRead> ReadOpenedPicture(const std::string& Path, PageLoop::Opener Open, const FileReading& How,
                                        const std::string& AnnotationStem)
{
    // Without an annotator the hook stays empty, and the loop is given nothing to call per page.
    PageLoop::PageUse annotate;
    if (How.Annotations != nullptr)
        annotate = [&](const Page& Decoded, PageResult& Result) {
            // The reservation lives until the hook returns, covering the annotator's memory while
            // it draws and writes.
            const MemoryReservation copies = ReserveMemory(How.Pictures.Budget, Annotator::MemoryFor(Decoded.View()));
            // A failed annotation becomes the page's Error.
            Result.Error = WriteAnnotation(*How.Annotations, Decoded, Result.Barcodes,
                                           AnnotationPath(AnnotationStem, Result.Page, Result.Pages));
        };
    PageLoop loop(std::move(Open), How.Reader, How.Pictures, std::move(annotate));
    std::vector<PageRead> pages;
    while (std::optional<PageResult> result = loop.Next()) pages.push_back(PageReadOf(Path, std::move(*result)));
    return pages;
}

} // namespace

std::vector<PageRead> ReadPictureFile(const std::string& Path, const FileReading& How,
                                      const std::string& AnnotationStem)
{
    // The opener captures Path by reference and is used only while this call runs.
    return ReadOpenedPicture(Path, [&](const PictureOptions& Options) { return OpenPicture(Path, Options); }, How,
                             AnnotationStem);
}

FileReading BatchFileReading(const BatchSettings& Settings, MemoryBudget& Memory, const Annotator* Annotations)
{
    FileReading how;
    how.Reader = Settings.Reader;
    // The reader and the pictures reserve from the same budget.
    how.Reader.Budget = &Memory;
    how.Pictures.PdfDpi = Settings.PdfDpi;
    how.Pictures.PdfRender = Settings.PdfRender;
    how.Pictures.Budget = &Memory;
    // TimeoutSeconds is taken as whole seconds.
    how.Pictures.TimeLimit = std::chrono::seconds(Settings.TimeoutSeconds);
    how.Annotations = Annotations;
    return how;
}

std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem)
{
    if (!Input.Error) return ReadPictureFile(Input.Path, How, AnnotationStem);
    PageRead unread;
    unread.Path = Input.Path;
    // ElapsedMs is left unset, so this page is not Reported().
    unread.Error = Input.Error;
    return {unread};
}

std::vector<PageRead> ReadPictureBytes(const std::string& Path, std::span<const std::uint8_t> Bytes,
                                       const FileReading& How, const std::string& AnnotationStem)
{
    // The opener lends Bytes to the picture, so they must stay as they are until this returns.
    return ReadOpenedPicture(
        Path, [&](const PictureOptions& Options) { return PictureFile::FromLentBytes(Bytes, Options); }, How,
        AnnotationStem);
}

} // namespace quintrel::batch
