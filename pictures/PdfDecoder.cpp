#include "PdfDecoder.h"

#include "ModuleLoader.h"

#include "pdfmodule/PdfModuleApi.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::pictures {
namespace {

constexpr char ModuleName[] = "quintrel-pdf.so";

struct LoadedModule {
    const QuintrelPdfModule* Api = nullptr;
    std::string Failure;
};

LoadedModule LoadModule()
{
    try {
        const OpenedModule opened =
            OpenModule(ModuleCandidates("QUINTREL_PDF_MODULE", ModuleName,
                                        {QUINTREL_PDF_MODULE_INSTALLED, QUINTREL_PDF_MODULE_BUILT}),
                       QUINTREL_PDF_MODULE_ENTRY, "the PDF module", "PDF pages need the PDF module");
        const auto entry = reinterpret_cast<QuintrelPdfModuleEntry>(opened.Entry);
        const QuintrelPdfModule* api = entry != nullptr ? entry() : nullptr;
        if (api == nullptr || api->Version != QUINTREL_PDF_MODULE_VERSION)
            return {nullptr, "the PDF module at " + opened.Path.string() + " is not one this library can use"};
        return {api, {}};
    } catch (const Error& failure) {
        return {nullptr, failure.what()};
    }
}

const QuintrelPdfModule& Module()
{
    static const LoadedModule module = LoadModule();
    if (module.Api == nullptr) throw Error(module.Failure);
    return *module.Api;
}

// The module's reason for a failure.
class Message {
public:
    char* Text() { return text_.data(); }
    std::size_t Size() const { return text_.size(); }
    [[noreturn]] void Fail() const { throw Error(text_.data()); }

private:
    std::array<char, 512> text_{};
};

// Every call into poppler takes this lock shared; starting a renderer takes it alone, so
// that no thread is inside poppler, holding one of its locks, as the process is copied.
std::shared_mutex PopplerUse;

// What a renderer hands back, at the start of the memory it shares with the reader.
struct RenderedHeader {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::atomic<int> Done{0};  // set last, once the rows are in place
    char Message[512] = {};
};

constexpr std::size_t PixelsAt = 4096;  // past the header, on a page of its own

// Memory shared with a renderer: the header, then rows of the announced width.
class SharedPixels {
public:
    SharedPixels(std::size_t PixelBytes, MemoryReservation Reservation)
        : reservation_(std::move(Reservation)), size_(PixelsAt + PixelBytes)
    {
        map_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (map_ == MAP_FAILED) throw std::bad_alloc();
        new (map_) RenderedHeader;
    }
    ~SharedPixels() { ::munmap(map_, size_); }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    RenderedHeader& Header() { return *static_cast<RenderedHeader*>(map_); }
    std::uint8_t* Pixels() { return static_cast<std::uint8_t*>(map_) + PixelsAt; }

private:
    MemoryReservation reservation_;
    void* map_;
    std::size_t size_;
};

// In the renderer: the page rendered into the shared rows, Width bytes apart. Never returns.
[[noreturn]] void RenderInto(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document, std::int32_t Index,
                             double Dpi, std::int64_t Width, std::int64_t Height, SharedPixels& Shared)
{
    RenderedHeader& header = Shared.Header();
    QuintrelPdfImage* rendered = Module.Render(Document, Index, Dpi, header.Message, sizeof header.Message);
    if (rendered == nullptr) ::_exit(1);
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0, height = 0;
    std::ptrdiff_t stride = 0;
    Module.ImageLayout(rendered, &data, &width, &height, &stride);
    if (width > Width || height > Height) {
        std::snprintf(header.Message, sizeof header.Message, "the PDF page was rendered larger than its size");
        ::_exit(1);
    }
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(Shared.Pixels() + y * Width, data + y * stride, static_cast<std::size_t>(width));
    header.Width = width;
    header.Height = height;
    header.Done.store(1, std::memory_order_release);
    ::_exit(0);
}

// In the renderer: the page's images drawn into the shared frame. Never returns.
[[noreturn]] void DrawImagesInto(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document,
                                 std::int32_t Index, std::int32_t Dpi, std::int64_t Width, std::int64_t Height,
                                 SharedPixels& Shared)
{
    RenderedHeader& header = Shared.Header();
    if (Module.DrawImages(Document, Index, Dpi, Shared.Pixels(), Width, Height, header.Message,
                          sizeof header.Message) == 0)
        ::_exit(1);
    header.Width = static_cast<std::int32_t>(Width);
    header.Height = static_cast<std::int32_t>(Height);
    header.Done.store(1, std::memory_order_release);
    ::_exit(0);
}

// Waits for the renderer to end, or ends it at the file's deadline.
void AwaitRenderer(pid_t Renderer, const PictureOptions& Options)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(Renderer, &status, WNOHANG);
        // ECHILD: a process that ignores SIGCHLD has its children reaped for it.
        if (ended == Renderer || (ended < 0 && errno != EINTR)) return;
        if (std::chrono::steady_clock::now() >= Options.Deadline) {
            ::kill(Renderer, SIGKILL);
            while (::waitpid(Renderer, &status, 0) < 0 && errno == EINTR) {
            }
            RequireTimeLeft(Options);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(16));
    }
}

class PdfSource final : public PageSource {
public:
    PdfSource(const std::filesystem::path& Path, std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
        : module_(Module()), file_(std::move(File)), options_(Options)
    {
        Message message;
        const std::shared_lock lock(PopplerUse);
        document_ = file_ != nullptr
                        ? module_.OpenBytes(file_->Bytes.data(), file_->Bytes.size(), message.Text(), message.Size())
                        : module_.OpenFile(Path.c_str(), message.Text(), message.Size());
        if (document_ == nullptr) message.Fail();
        pages_ = module_.PageCount(document_);
    }
    ~PdfSource() override
    {
        const std::shared_lock lock(PopplerUse);
        module_.Close(document_);
    }
    PdfSource(const PdfSource&) = delete;
    PdfSource& operator=(const PdfSource&) = delete;

    std::int32_t PageCount() const override { return pages_; }

    // Drawn in a process of its own, which ends at the file's deadline: a page of a few
    // kilobytes of strokes can take minutes, and poppler cannot be stopped from within. A
    // page of nothing but images has them decoded at their own resolution; any other page,
    // or every page when asked, is rendered at the PDF resolution.
    Page DecodePage(std::int32_t Index) override
    {
        RequireTimeLeft(options_);
        Message message;
        std::int64_t width = 0, height = 0, imageBytes = 0;
        std::int32_t imageDpi = 0;
        int fromImages = 0;
        {
            const std::shared_lock lock(PopplerUse);
            if (!options_.PdfRender)
                fromImages = module_.ImageFrame(document_, Index, &width, &height, &imageDpi, &imageBytes,
                                                message.Text(), message.Size());
            if (fromImages < 0) message.Fail();
            if (fromImages == 0 &&
                module_.PageSize(document_, Index, options_.PdfDpi, &width, &height, message.Text(), message.Size()) == 0)
                message.Fail();
        }
        RequirePageSize(width, height, 8, options_);
        const auto bytes = static_cast<std::uint64_t>(width * height);
        // The renderer draws into a bitmap of its own before it copies the rows over; the
        // images are decoded one at a time before they are drawn.
        if (fromImages != 0) RequirePageSize(imageBytes, 1, 8, options_);
        MemoryReservation drawing =
            ReserveMemory(options_.Budget, fromImages != 0 ? static_cast<std::uint64_t>(imageBytes) : 2 * bytes);
        auto shared = std::make_shared<SharedPixels>(bytes, ReserveMemory(options_.Budget, bytes));
        pid_t renderer = 0;
        {
            const std::unique_lock lock(PopplerUse);
            renderer = ::fork();
            if (renderer == 0) {
                if (fromImages != 0) DrawImagesInto(module_, document_, Index, imageDpi, width, height, *shared);
                RenderInto(module_, document_, Index, options_.PdfDpi, width, height, *shared);
            }
        }
        if (renderer < 0) throw Error(std::string("the PDF page cannot be rendered: ") + std::strerror(errno));
        AwaitRenderer(renderer, options_);
        RenderedHeader& header = shared->Header();
        if (header.Done.load(std::memory_order_acquire) == 0)
            throw Error(header.Message[0] != '\0' ? header.Message : "the PDF page cannot be rendered: its renderer failed");
        if (header.Width < 1 || header.Height < 1) throw Error("the PDF page cannot be rendered");
        const ImageView view(shared->Pixels(), header.Width, header.Height, static_cast<std::ptrdiff_t>(width),
                             PixelFormat::Grey8);
        return Page(view, Index + 1, fromImages != 0 ? imageDpi : options_.PdfDpi, std::move(shared));
    }

private:
    const QuintrelPdfModule& module_;
    std::shared_ptr<const HeldBytes> file_;
    PictureOptions options_;
    QuintrelPdfDocument* document_ = nullptr;
    std::int32_t pages_ = 0;
};

} // namespace

std::unique_ptr<PageSource> OpenPdf(const std::filesystem::path& Path, const PictureOptions& Options)
{
    return std::make_unique<PdfSource>(Path, nullptr, Options);
}

std::unique_ptr<PageSource> OpenPdf(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
{
    return std::make_unique<PdfSource>(std::filesystem::path(), std::move(File), Options);
}

} // namespace quintrel::pictures
