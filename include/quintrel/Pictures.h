#pragma once

// Picture files: BMP, TIFF, PNG, JPEG, PBM/PGM/PPM and PDF decoded into pages, one at a
// time, and the pages read. A component of its own: the reader alone needs none of the
// libraries behind it.
#include "quintrel/Barcode.h"
#include "quintrel/ImageView.h"
#include "quintrel/MemoryBudget.h"
#include "quintrel/ReaderOptions.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// The resolution PDF pages are rendered at.
inline constexpr SettingRange PdfDpiRange{18, 2400, 300};

struct PictureOptions {
    std::int32_t PdfDpi = PdfDpiRange.Default;
    // Every PDF page rendered at PdfDpi, also those of nothing but images.
    bool PdfRender = false;
    // Memory that decoded pages and whole files read into memory reserve; none when null.
    MemoryBudget* Budget = nullptr;
    // The most a decoded page may take: a file declaring a larger page is refused before
    // it is allocated. The window holds pictures to the same 1 GiB.
    std::uint64_t MaxPageBytes = std::uint64_t{1} << 30;
    // How long the read of one file may take; none when zero. Past it the page loop stops
    // between pages, and decoders between their rows, with an error naming the limit.
    std::chrono::milliseconds TimeLimit{0};
    // When the read of the file at hand must end: set from TimeLimit as the file is opened.
    std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
};

// The largest file read whole into memory, from a path, a stream or bytes: four pages,
// since a plain PGM spends up to four characters on a pixel.
std::uint64_t LargestWholeFile(const PictureOptions& Options);

// Chosen by a file's first bytes, never by its name.
enum class PictureFormat : std::uint8_t { Bmp, Tiff, Png, Jpeg, Pnm, Pdf };

std::string_view PictureFormatName(PictureFormat Format);
// The format whose signature the bytes begin with; nothing for one this unit does not read.
std::optional<PictureFormat> PictureFormatOf(std::span<const std::uint8_t> Head);

// One decoded page: a view over pixels the page owns, or shares with the file it came
// from. Pixels is whatever keeps them alive, with the memory reserved for them.
class Page {
public:
    Page(ImageView View, std::int32_t Number, std::int32_t Resolution, std::shared_ptr<const void> Pixels);

    const ImageView& View() const { return view_; }
    std::int32_t Number() const { return number_; }          // from 1
    std::int32_t Resolution() const { return resolution_; }  // dots per inch, 0 when unknown

private:
    std::shared_ptr<const void> pixels_;
    ImageView view_;
    std::int32_t number_;
    std::int32_t resolution_;
};

class PageSource;
namespace pictures {
struct HeldBytes;
}

// A picture file opened for its pages, decoded one at a time so that a file of a
// thousand pages is never held decoded whole. Different objects may be used on
// different threads at once; one object is used by one thread at a time.
class PictureFile {
public:
    // Throws quintrel::Error when the file cannot be read, is of no format this unit
    // reads, or is damaged beyond finding its pages.
    static PictureFile Open(const std::filesystem::path& Path, const PictureOptions& Options = {});
    static PictureFile FromBytes(std::vector<std::uint8_t> Bytes, const PictureOptions& Options = {});
    // Bytes read where they lie, without a copy: the caller keeps them alive and unchanged
    // until the file and every page decoded from it are gone.
    static PictureFile FromLentBytes(std::span<const std::uint8_t> Bytes, const PictureOptions& Options = {});
    // A stream (standard input, a pipe) read to its end, under the limit a path's size
    // has, and refused as soon as it passes it.
    static PictureFile FromStream(int Descriptor, const PictureOptions& Options = {});

    PictureFile(PictureFile&&) noexcept;
    PictureFile& operator=(PictureFile&&) noexcept;
    ~PictureFile();

    PictureFormat Format() const { return format_; }
    std::int32_t PageCount() const;
    // Index from 0. Throws quintrel::Error for a damaged page, a page past the read's
    // limits or MaxPageBytes; the other pages still decode.
    Page DecodePage(std::int32_t Index) const;

private:
    PictureFile(PictureFormat Format, std::unique_ptr<PageSource> Source);
    static PictureFile FromHeld(std::shared_ptr<const pictures::HeldBytes> Held, const PictureOptions& Options);

    PictureFormat format_;
    std::unique_ptr<PageSource> source_;
};

// What became of one page of a file.
struct PageResult {
    std::int32_t Page = 0;   // from 1; 0 when the file could not be opened at all
    std::int32_t Pages = 0;  // 0 when the file could not be opened at all
    std::int32_t Width = 0;  // 0 when the page did not decode
    std::int32_t Height = 0;
    std::int32_t Resolution = 0;
    std::vector<Barcode> Barcodes;
    std::optional<std::uint32_t> ElapsedMs;  // the decoding's and the read's, once the read ended
    std::optional<std::string> Error;
};

// One file's pages, decoded and read one at a time in page order: the one page loop of
// ReadPages, quintrel-read and Python's read_pages. The file is opened at the first call
// of Next, and its time limit starts then. A file that does not open, or holds no page,
// gives one result holding the error. A page's failure (a quintrel::Error, lack of
// memory) is that page's error, and the pages after it are still read; once the time
// limit has passed, one result names it for the pages left.
class PageLoop {
public:
    using Opener = std::function<PictureFile(const PictureOptions&)>;
    // Given each page read, before the next is decoded (to draw it); what it throws is
    // that page's error.
    using PageUse = std::function<void(const Page&, PageResult&)>;

    PageLoop(Opener Open, ReaderOptions Reader, PictureOptions Pictures, PageUse Use = {});
    PageLoop(PageLoop&&) noexcept;
    PageLoop& operator=(PageLoop&&) noexcept;
    ~PageLoop();

    // The next page's result; nothing after the last.
    std::optional<PageResult> Next();

private:
    PageResult ReadPage(std::int32_t Index);

    Opener open_;
    ReaderOptions reader_;
    PictureOptions pictures_;
    PageUse use_;
    std::optional<PictureFile> file_;
    std::int32_t next_ = 0;
    bool done_ = false;
};

// Reads every page of a file, one result per page in page order. Never throws: a file
// that does not open gives one result holding the error, a damaged page a result holding
// its own.
std::vector<PageResult> ReadPages(const std::filesystem::path& Path, const ReaderOptions& Reader = {},
                                  const PictureOptions& Pictures = {});
// The same for a file held in memory; the bytes are copied.
std::vector<PageResult> ReadPages(std::span<const std::uint8_t> Bytes, const ReaderOptions& Reader = {},
                                  const PictureOptions& Pictures = {});

} // namespace quintrel
