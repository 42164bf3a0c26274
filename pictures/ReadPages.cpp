/*
 * PageLoop opens a picture file through its opener on the first call to Next, then gives one
 * PageResult per call, decoding a page and reading its barcodes. Failures become results with
 * Error set instead of escaping as exceptions. done_, next_ and file_ carry the loop from one call
 * to the next. The deadline is set once, when the file is opened. ReadPages runs a loop to its end
 * and collects every result.
 */
#include "PageMemory.h"

#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "quintrel/ReadBarcodes.h"

#include <chrono>
#include <new>

namespace quintrel {
namespace {

// The message of the failure being handled.
std::string CurrentFailureText()
{
    try {
        // This rethrows the exception being handled, so it must only be called inside a catch
        // block; bad_alloc is caught first because it also derives from std::exception.
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

PageResult Failed(std::int32_t Page, std::int32_t Pages, std::string Why)
{
    PageResult result;
    result.Page = Page;
    result.Pages = Pages;
    result.Error = std::move(Why);
    return result;
}

std::uint32_t MillisecondsSince(std::chrono::steady_clock::time_point Start)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count());
}

std::vector<PageResult> ReadAll(PageLoop Loop)
{
    std::vector<PageResult> results;
    while (std::optional<PageResult> result = Loop.Next()) results.push_back(std::move(*result));
    return results;
}

} // namespace

PageLoop::PageLoop(Opener Open, ReaderOptions Reader, PictureOptions Pictures, PageUse Use)
    : open_(std::move(Open)), reader_(std::move(Reader)), pictures_(std::move(Pictures)), use_(std::move(Use))
{
}

PageLoop::PageLoop(PageLoop&&) noexcept = default;
PageLoop& PageLoop::operator=(PageLoop&&) noexcept = default;
PageLoop::~PageLoop() = default;

std::optional<PageResult> PageLoop::Next()
{
    if (done_) return std::nullopt;
    if (!file_) {
        // One deadline covers the opening and all pages, and a TimeLimit of zero or less sets none
        // here.
        if (pictures_.TimeLimit.count() > 0) pictures_.Deadline = std::chrono::steady_clock::now() + pictures_.TimeLimit;
        // done_ is set before opening, so a failed or empty file gives one failed result and then
        // nullopt.
        done_ = true;
        try {
            file_.emplace(open_(pictures_));
        } catch (const std::exception&) {
            return Failed(0, 0, CurrentFailureText());
        }
        if (file_->PageCount() < 1) return Failed(0, 0, "the file holds no page");
        done_ = false;
    }
    const std::int32_t pages = file_->PageCount();
    const std::int32_t index = next_++;
    // After the last index is handed out, the next call to Next returns nullopt.
    done_ = next_ >= pages;
    try {
        pictures::RequireTimeLeft(pictures_);
    } catch (const Error& failure) {
        done_ = true;
        // For example, if the deadline passes before index 2 of 5, page 3 reports "pages 3 to 5
        // are not read" and the loop ends; when it is the last page, no suffix is added.
        return Failed(index + 1, pages,
                      failure.what() + (index + 1 < pages ? "; pages " + std::to_string(index + 1) + " to " +
                                                                std::to_string(pages) + " are not read"
                                                          : std::string()));
    }
    return ReadPage(index);
}

PageResult PageLoop::ReadPage(std::int32_t Index)
{
    PageResult result;
    result.Page = Index + 1;
    result.Pages = file_->PageCount();
    try {
        const auto start = std::chrono::steady_clock::now();
        const Page page = file_->DecodePage(Index);
        result.Width = page.View().Width();
        result.Height = page.View().Height();
        result.Resolution = page.Resolution();
        result.Barcodes = ReadBarcodes(page.View(), reader_);
        // The time covers decoding and barcode reading, not use_, and it is not set when either of
        // those fails.
        result.ElapsedMs = MillisecondsSince(start);
        // An exception thrown by use_ is also recorded as Error, after the barcodes are already
        // stored.
        if (use_) use_(page, result);
    } catch (const std::exception&) {
        result.Error = CurrentFailureText();
    }
    return result;
}

std::vector<PageResult> ReadPages(const std::filesystem::path& Path, const ReaderOptions& Reader,
                                  const PictureOptions& Pictures)
{
    return ReadAll(PageLoop([Path](const PictureOptions& Options) { return PictureFile::Open(Path, Options); }, Reader,
                            Pictures));
}

std::vector<PageResult> ReadPages(std::span<const std::uint8_t> Bytes, const ReaderOptions& Reader,
                                  const PictureOptions& Pictures)
{
    return ReadAll(PageLoop(
        [Bytes](const PictureOptions& Options) { return PictureFile::FromBytes({Bytes.begin(), Bytes.end()}, Options); },
        Reader, Pictures));
}

} // namespace quintrel
