#include "PdfDecoder.h"

#include "ModuleLoader.h"

#include "pdfmodule/PdfModuleApi.h"
#include "pdfmodule/PdfRendererApi.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::pictures {
namespace {

constexpr char ModuleName[] = "quintrel-pdf.so";

struct LoadedModule {
    const QuintrelPdfModule* Api = nullptr;
    std::filesystem::path Path;
    std::filesystem::path Renderer;  // the program that draws each page, beside the module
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
            return {nullptr, {}, {}, "the PDF module at " + opened.Path.string() + " is not one this library can use"};
        const std::filesystem::path renderer = opened.Path.parent_path() / QUINTREL_PDF_RENDERER_NAME;
        if (::access(renderer.c_str(), X_OK) != 0)
            return {nullptr, {}, {}, "PDF pages need the PDF renderer, not found at " + renderer.string()};
        return {api, opened.Path, renderer, {}};
    } catch (const Error& failure) {
        return {nullptr, {}, {}, failure.what()};
    }
}

const LoadedModule& Module()
{
    static const LoadedModule module = LoadModule();
    if (module.Api == nullptr) throw Error(module.Failure);
    return module;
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

// A file in memory, closed with this; -1 when none could be made.
class MemoryFile {
public:
    explicit MemoryFile(const char* Name) : descriptor_(::memfd_create(Name, MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// The frame a renderer draws a page into: a memory file of its header, then rows of the
// announced width, mapped here as long as the page's pixels are viewed.
class SharedFrame {
public:
    SharedFrame(std::size_t PixelBytes, MemoryReservation Reservation)
        : reservation_(std::move(Reservation)), file_("quintrel-pdf-page"),
          size_(QUINTREL_PDF_FRAME_PIXELS_AT + PixelBytes)
    {
        if (file_.Descriptor() < 0 || ::ftruncate(file_.Descriptor(), static_cast<off_t>(size_)) != 0)
            throw std::bad_alloc();
        map_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, file_.Descriptor(), 0);
        if (map_ == MAP_FAILED) throw std::bad_alloc();
    }
    ~SharedFrame() { ::munmap(map_, size_); }
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;

    int Descriptor() const { return file_.Descriptor(); }
    const QuintrelPdfFrameHeader& Header() const { return *static_cast<const QuintrelPdfFrameHeader*>(map_); }
    std::uint8_t* Pixels() { return static_cast<std::uint8_t*>(map_) + QUINTREL_PDF_FRAME_PIXELS_AT; }

private:
    MemoryReservation reservation_;
    MemoryFile file_;
    std::size_t size_;
    void* map_ = nullptr;
};

// A document held in memory, copied once into a memory file that each renderer maps.
class SharedDocument {
public:
    SharedDocument(const HeldBytes& File, MemoryReservation Reservation)
        : reservation_(std::move(Reservation)), file_("quintrel-pdf")
    {
        const std::uint8_t* at = File.Bytes.data();
        std::size_t left = File.Bytes.size();
        while (file_.Descriptor() >= 0 && left > 0) {
            const ssize_t written = ::write(file_.Descriptor(), at, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) throw Error(std::string("the PDF cannot be handed to its renderer: ") + std::strerror(errno));
            at += written;
            left -= static_cast<std::size_t>(written);
        }
        if (file_.Descriptor() < 0)
            throw Error(std::string("the PDF cannot be handed to its renderer: ") + std::strerror(errno));
    }

    int Descriptor() const { return file_.Descriptor(); }

private:
    MemoryReservation reservation_;
    MemoryFile file_;
};

// What a renderer wrote on its standard error, which is no one's to read: poppler writes
// some failures there, where no callback of its sees them.
class CapturedText {
public:
    CapturedText() : file_("quintrel-pdf-messages") {}

    int Descriptor() const { return file_.Descriptor(); }

    std::string Text() const
    {
        std::array<char, 4096> text{};
        const ssize_t read = file_.Descriptor() >= 0 ? ::pread(file_.Descriptor(), text.data(), text.size(), 0) : -1;
        return read > 0 ? std::string(text.data(), static_cast<std::size_t>(read)) : std::string();
    }

private:
    MemoryFile file_;
};

// Starts the renderer on page Index: its frame, the document's bytes when it has no path,
// and what it writes on standard output and error captured, nothing else of ours open.
pid_t StartRenderer(const std::vector<std::string>& Arguments, const SharedFrame& Frame, const SharedDocument* Bytes,
                    const CapturedText& Said)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, Said.Descriptor(), 1);
    ::posix_spawn_file_actions_adddup2(&actions, Said.Descriptor(), 2);
    ::posix_spawn_file_actions_adddup2(&actions, Frame.Descriptor(), QUINTREL_PDF_FRAME_DESCRIPTOR);
    if (Bytes != nullptr) ::posix_spawn_file_actions_adddup2(&actions, Bytes->Descriptor(), QUINTREL_PDF_FILE_DESCRIPTOR);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, QUINTREL_PDF_FILE_DESCRIPTOR + 1);
    // Signals at their defaults and none blocked, whatever the caller (Python) set.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> words;
    for (const std::string& argument : Arguments) words.push_back(const_cast<char*>(argument.c_str()));
    words.push_back(nullptr);
    pid_t renderer = 0;
    const int failure = ::posix_spawn(&renderer, words[0], &actions, &attributes, words.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw Error("the PDF page cannot be rendered: its renderer " + Arguments[0] +
                    " cannot be started: " + std::strerror(failure));
    return renderer;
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

// poppler's allocator says on standard error, and only there, that it refused a size:
// what needed it (an image, most often) is then left out of the page. Its words, or
// nothing when it said none.
std::string PopplerRefusal(const std::string& Said)
{
    for (const char* words : {"Bogus memory allocation size", "Out of memory"})
        if (Said.find(words) != std::string::npos) return words;
    return {};
}

// The first line of Text.
std::string FirstLine(const std::string& Text)
{
    const std::size_t start = Text.find_first_not_of("\r\n");
    if (start == std::string::npos) return {};
    return Text.substr(start, Text.find_first_of("\r\n", start) - start);
}

class PdfSource final : public PageSource {
public:
    PdfSource(const std::filesystem::path& Path, std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
        : module_(Module()), path_(Path), file_(std::move(File)), options_(Options)
    {
        const QuintrelPdfModule& api = *module_.Api;
        Message message;
        document_ = file_ != nullptr ? api.OpenBytes(file_->Bytes.data(), file_->Bytes.size(), message.Text(), message.Size())
                                     : api.OpenFile(Path.c_str(), message.Text(), message.Size());
        if (document_ == nullptr) message.Fail();
        pages_ = api.PageCount(document_);
    }
    ~PdfSource() override { module_.Api->Close(document_); }
    PdfSource(const PdfSource&) = delete;
    PdfSource& operator=(const PdfSource&) = delete;

    std::int32_t PageCount() const override { return pages_; }

    // Drawn by a renderer of its own, which ends at the file's deadline: a page of a few
    // kilobytes of strokes can take minutes, and poppler cannot be stopped from within. A
    // page of nothing but images has them decoded at their own resolution; any other page,
    // or every page when asked, is rendered at the PDF resolution.
    Page DecodePage(std::int32_t Index) override
    {
        RequireTimeLeft(options_);
        const QuintrelPdfModule& api = *module_.Api;
        Message message;
        std::int64_t width = 0, height = 0, imageBytes = 0;
        std::int32_t imageDpi = 0;
        int fromImages = 0;
        if (!options_.PdfRender)
            fromImages = api.ImageFrame(document_, Index, &width, &height, &imageDpi, &imageBytes, message.Text(),
                                        message.Size());
        if (fromImages < 0) message.Fail();
        if (fromImages == 0 &&
            api.PageSize(document_, Index, options_.PdfDpi, &width, &height, message.Text(), message.Size()) == 0)
            message.Fail();
        RequirePageSize(width, height, 8, options_);
        const auto bytes = static_cast<std::uint64_t>(width * height);
        // The renderer draws into a bitmap of its own before it copies the rows over; the
        // images are decoded one at a time before they are drawn.
        if (fromImages != 0) RequirePageSize(imageBytes, 1, 8, options_);
        MemoryReservation drawing =
            ReserveMemory(options_.Budget, fromImages != 0 ? static_cast<std::uint64_t>(imageBytes) : 2 * bytes);
        auto frame = std::make_shared<SharedFrame>(bytes, ReserveMemory(options_.Budget, bytes));
        const std::int32_t dpi = fromImages != 0 ? imageDpi : options_.PdfDpi;
        std::vector<std::string> arguments = {module_.Renderer.string(), module_.Path.string(),
                                              std::to_string(::getpid()), std::to_string(Index), std::to_string(dpi),
                                              std::to_string(width), std::to_string(height),
                                              fromImages != 0 ? "images" : "render"};
        if (file_ == nullptr) arguments.push_back(path_.string());
        const CapturedText said;
        AwaitRenderer(StartRenderer(arguments, *frame, Bytes(), said), options_);
        const QuintrelPdfFrameHeader& header = frame->Header();
        if (header.Done == 0) {
            if (header.Message[0] != '\0') throw Error(header.Message);
            const std::string line = FirstLine(said.Text());
            throw Error("the PDF page cannot be rendered: its renderer failed" + (line.empty() ? "" : ": " + line));
        }
        if (const std::string refusal = PopplerRefusal(said.Text()); !refusal.empty())
            throw Error("the PDF page cannot be drawn whole: poppler refused the memory for a part of it (" + refusal +
                        ")");
        if (header.Width < 1 || header.Height < 1 || header.Width > width || header.Height > height)
            throw Error("the PDF page cannot be rendered");
        const ImageView view(frame->Pixels(), header.Width, header.Height, static_cast<std::ptrdiff_t>(width),
                             PixelFormat::Grey8);
        return Page(view, Index + 1, dpi, std::move(frame));
    }

private:
    // The document's bytes for renderers, copied on the first page that needs them.
    const SharedDocument* Bytes()
    {
        if (file_ == nullptr) return nullptr;
        std::call_once(copied_, [this] {
            bytes_ = std::make_unique<SharedDocument>(*file_, ReserveMemory(options_.Budget, file_->Bytes.size()));
        });
        return bytes_.get();
    }

    const LoadedModule& module_;
    std::filesystem::path path_;
    std::shared_ptr<const HeldBytes> file_;
    PictureOptions options_;
    QuintrelPdfDocument* document_ = nullptr;
    std::int32_t pages_ = 0;
    std::once_flag copied_;
    std::unique_ptr<SharedDocument> bytes_;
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
