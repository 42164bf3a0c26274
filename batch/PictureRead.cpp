#include "PictureRead.h"

#include "AnnotationNames.h"
#include "SafeFile.h"
#include "engine/TickCount.h"
#include "quintrel/Error.h"
#include "quintrel/ReadBarcodes.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quintrel::batch {
namespace {

std::vector<std::uint8_t> ReadStandardInput()
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error("standard input cannot be read: " + std::generic_category().message(errno));
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

PictureFile OpenPicture(const std::string& Path, const PictureOptions& Options)
{
    if (Path == StandardInputPath) return PictureFile::FromBytes(ReadStandardInput(), Options);
    return PictureFile::Open(Path, Options);
}

// The message of whatever ended a page's load or read.
std::string CurrentFailureText()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

std::optional<std::string> WriteAnnotation(const Annotator& Annotations, const Page& Decoded,
                                           const std::vector<Barcode>& Codes, const std::string& Path)
{
    std::string png;
    std::optional<std::string> failure = Annotations.Annotate(Decoded.View(), Codes, png);
    if (!failure) failure = WriteFileWhole(Path, png);
    if (failure) return "cannot write the annotation " + Path + ": " + *failure;
    return std::nullopt;
}

// Decodes and reads page Read.Page of the file; its time is the decoding's and the read's.
void ReadPage(const PictureFile& File, const FileReading& How, const std::string& AnnotationStem, PageRead& Read)
{
    const std::uint32_t start = GetTickCount();
    const Page decoded = File.DecodePage(Read.Page - 1);
    Read.Width = decoded.View().Width();
    Read.Height = decoded.View().Height();
    Read.Codes = ReadBarcodes(decoded.View(), How.Reader);
    Read.ElapsedMs = ElapsedMilliseconds(start, GetTickCount());
    if (How.Annotations != nullptr)
        Read.Error = WriteAnnotation(*How.Annotations, decoded, Read.Codes,
                                     AnnotationPath(AnnotationStem, Read.Page, Read.Pages));
}

// Every page of the file that Open gives, named Path.
template <typename Opener>
std::vector<PageRead> ReadOpenedPicture(const std::string& Path, const Opener& Open, const FileReading& How,
                                        const std::string& AnnotationStem)
{
    PageRead first;
    first.Path = Path;
    std::optional<PictureFile> file;
    try {
        file.emplace(Open());
    } catch (...) {
        first.Error = CurrentFailureText();
        return {first};
    }
    const std::int32_t count = file->PageCount();
    if (count < 1) {
        first.Error = "the file holds no page";
        return {first};
    }
    std::vector<PageRead> pages;
    for (std::int32_t page = 1; page <= count; ++page) {
        PageRead& read = pages.emplace_back(first);
        read.Page = page;
        read.Pages = count;
        try {
            ReadPage(*file, How, AnnotationStem, read);
        } catch (...) {
            read.Error = CurrentFailureText();
        }
    }
    return pages;
}

} // namespace

std::vector<PageRead> ReadPictureFile(const std::string& Path, const FileReading& How,
                                      const std::string& AnnotationStem)
{
    return ReadOpenedPicture(Path, [&] { return OpenPicture(Path, How.Pictures); }, How, AnnotationStem);
}

FileReading BatchFileReading(const BatchSettings& Settings, MemoryBudget& Memory, const Annotator* Annotations)
{
    FileReading how;
    how.Reader = Settings.Reader;
    how.Reader.Budget = &Memory;
    how.Pictures.PdfDpi = Settings.PdfDpi;
    how.Pictures.Budget = &Memory;
    how.Annotations = Annotations;
    return how;
}

std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem)
{
    if (!Input.Error) return ReadPictureFile(Input.Path, How, AnnotationStem);
    PageRead unread;
    unread.Path = Input.Path;
    unread.Error = Input.Error;
    return {unread};
}

std::vector<PageRead> ReadPictureBytes(const std::string& Path, std::vector<std::uint8_t> Bytes,
                                       const FileReading& How, const std::string& AnnotationStem)
{
    return ReadOpenedPicture(Path, [&] { return PictureFile::FromBytes(std::move(Bytes), How.Pictures); }, How,
                             AnnotationStem);
}

} // namespace quintrel::batch
