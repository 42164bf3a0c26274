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
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::pictures {
namespace {

constexpr char ModuleName[] = "quintrel-pdf.so";

// What poppler may take for a page beside its bitmaps and decoded images: its parsed
// objects, fonts, caches and line buffers.
constexpr std::uint64_t PopplerWorkingBytes = std::uint64_t{128} << 20;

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
    std::size_t PixelBytes() const { return size_ - QUINTREL_PDF_FRAME_PIXELS_AT; }
    const QuintrelPdfFrameHeader& Header() const { return *static_cast<const QuintrelPdfFrameHeader*>(map_); }
    std::uint8_t* Pixels() { return static_cast<std::uint8_t*>(map_) + QUINTREL_PDF_FRAME_PIXELS_AT; }
    // Made ready for another page: nothing drawn, nothing said.
    void Clear() { *static_cast<QuintrelPdfFrameHeader*>(map_) = {}; }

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

    // Where the text written so far ends.
    off_t End() const
    {
        struct stat status {};
        return file_.Descriptor() >= 0 && ::fstat(file_.Descriptor(), &status) == 0 ? status.st_size : 0;
    }

    // What was written from From on, its first kilobytes.
    std::string Since(off_t From) const
    {
        std::array<char, 4096> text{};
        const ssize_t read = file_.Descriptor() >= 0 ? ::pread(file_.Descriptor(), text.data(), text.size(), From) : -1;
        return read > 0 ? std::string(text.data(), static_cast<std::size_t>(read)) : std::string();
    }

private:
    MemoryFile file_;
};

// poppler's allocator says on standard error, and only there, that it refused a size past
// its own bounds: what needed it (an image, most often) is then left out of the page.
bool PopplerRefusedASize(const std::string& Said) { return Said.find("Bogus memory allocation size") != std::string::npos; }

// Whether an allocation failed, which past the renderer's memory limit it says on its
// standard error: poppler's allocator's words, or the C++ library's.
bool OutOfMemory(const std::string& Said)
{
    return Said.find("Out of memory") != std::string::npos || Said.find("bad_alloc") != std::string::npos;
}

// The first line of Text.
std::string FirstLine(const std::string& Text)
{
    const std::size_t start = Text.find_first_not_of("\r\n");
    if (start == std::string::npos) return {};
    return Text.substr(start, Text.find_first_of("\r\n", start) - start);
}

// The memory a process holds in pages of its own, read from /proc; 0 when unknown.
std::uint64_t ResidentBytes(pid_t Process)
{
    const std::string path = "/proc/" + std::to_string(Process) + "/statm";
    std::FILE* statm = std::fopen(path.c_str(), "re");
    if (statm == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// The renderer of one document, started on its first page and kept for the next: its
// start (poppler loaded, the document parsed) costs more than a scanned page's drawing.
// It is ended at the file's deadline, or when a page takes more memory than it may; the
// next page then starts another.
class Renderer {
public:
    // Starts it: the document's bytes when it has no path, what it writes on standard
    // output and error captured, nothing else of ours open.
    Renderer(const std::vector<std::string>& Arguments, const SharedDocument* Bytes)
    {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            throw Error(std::string("the PDF page cannot be rendered: ") + std::strerror(errno));
        socket_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, said_.Descriptor(), 1);
        ::posix_spawn_file_actions_adddup2(&actions, said_.Descriptor(), 2);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], QUINTREL_PDF_REQUEST_DESCRIPTOR);
        if (Bytes != nullptr)
            ::posix_spawn_file_actions_adddup2(&actions, Bytes->Descriptor(), QUINTREL_PDF_FILE_DESCRIPTOR);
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
        const int failure = ::posix_spawn(&process_, words[0], &actions, &attributes, words.data(), environ);
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (failure != 0) {
            ::close(socket_);
            throw Error("the PDF page cannot be rendered: its renderer " + Arguments[0] +
                        " cannot be started: " + std::strerror(failure));
        }
    }
    ~Renderer() { End(); }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Whether it is still there to take a page. It dies with the thread that started it,
    // which may end before the document's last page is read on another.
    bool Running()
    {
        if (process_ > 0 && Ended()) {
            ::close(socket_);
            process_ = 0;
        }
        return process_ > 0;
    }

    // Draws a page into Frame, which holds what the renderer said when it did not.
    // Throws at the deadline, and when the page took more than Asked.AllowedBytes.
    void Draw(const QuintrelPdfRequest& Asked, const SharedFrame& Frame, const PictureOptions& Options)
    {
        if (!ready_) {
            if (!Answered(Options)) {
                const std::string line = FirstLine(said_.Since(0));
                End();
                throw Error(line.empty() ? "the PDF page cannot be rendered: its renderer failed" : line);
            }
            ready_ = true;
        }
        const off_t said = said_.End();
        // What the page may add to what the renderer holds idle.
        const std::uint64_t idle = ResidentBytes(process_);
        if (!Send(Asked, Frame.Descriptor())) {
            End();
            throw Error("the PDF page cannot be rendered: its renderer ended" + Said(said));
        }
        if (!Answered(Options, idle != 0 ? idle + Asked.AllowedBytes : 0, &Asked)) {
            const std::string words = said_.Since(said);
            End();
            if (OutOfMemory(words)) throw OverMemory(Asked);
            if (Frame.Header().Message[0] != '\0') throw Error(Frame.Header().Message);
            throw Error("the PDF page cannot be rendered: its renderer failed" + Said(said, words));
        }
        // What poppler left behind after a failed allocation is no one's to trust.
        const std::string words = said_.Since(said);
        if (OutOfMemory(words)) {
            End();
            throw OverMemory(Asked);
        }
        if (PopplerRefusedASize(words)) {
            End();
            throw Error("the PDF page cannot be drawn whole: poppler refused the memory for a part of it (Bogus "
                        "memory allocation size)");
        }
    }

private:
    // Whether the renderer answered; false when it ended without. It is ended at the
    // deadline, and once it holds more than Limit bytes, when one is given.
    bool Answered(const PictureOptions& Options, std::uint64_t Limit = 0, const QuintrelPdfRequest* Page = nullptr)
    {
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            pollfd answer{socket_, POLLIN, 0};
            const int ready = ::poll(&answer, 1, static_cast<int>(pause.count()));
            if (ready > 0 || (ready < 0 && errno != EINTR)) break;
            pause = std::min(2 * pause, std::chrono::milliseconds(8));
            if (std::chrono::steady_clock::now() >= Options.Deadline) {
                End();
                RequireTimeLeft(Options);
            }
            if (Limit != 0 && ResidentBytes(process_) > Limit) {
                End();
                throw OverMemory(*Page);
            }
        }
        char done = 0;
        return ::recv(socket_, &done, 1, MSG_DONTWAIT) == 1;
    }

    static Error OverMemory(const QuintrelPdfRequest& Asked)
    {
        return Error("the PDF page cannot be drawn: it needs more memory than the " + Mebibytes(Asked.AllowedBytes) +
                     " it may take");
    }

    bool Send(const QuintrelPdfRequest& Asked, int Frame) const
    {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        iovec data{const_cast<QuintrelPdfRequest*>(&Asked), sizeof Asked};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* passed = CMSG_FIRSTHDR(&message);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(passed), &Frame, sizeof Frame);
        ssize_t sent = 0;
        do
            sent = ::sendmsg(socket_, &message, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent == static_cast<ssize_t>(sizeof Asked);
    }

    // ": " and the first line the renderer wrote since From, or nothing.
    std::string Said(off_t From, std::string Words = {}) const
    {
        const std::string line = FirstLine(Words.empty() ? said_.Since(From) : Words);
        return line.empty() ? "" : ": " + line;
    }

    void End()
    {
        if (process_ <= 0) return;
        ::close(socket_);
        ::kill(process_, SIGKILL);
        // Not a waitpid that blocks: where SIGCHLD is ignored, it would wait for every child.
        while (!Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        process_ = 0;
    }

    // Whether the process has ended, and is reaped. ECHILD: a process that ignores SIGCHLD
    // has its children reaped for it.
    bool Ended() const
    {
        int status = 0;
        const pid_t ended = ::waitpid(process_, &status, WNOHANG);
        return ended == process_ || (ended < 0 && errno == ECHILD);
    }

    CapturedText said_;
    int socket_ = -1;
    pid_t process_ = 0;
    bool ready_ = false;
};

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

    // Drawn by the document's renderer, which ends at the file's deadline: a page of a few
    // kilobytes of strokes can take minutes, and poppler cannot be stopped from within. A
    // page of nothing but images has them decoded at their own resolution, in 1 bit a pixel
    // when they are all black and white; any other page, or every page when asked, is
    // rendered at the PDF resolution.
    Page DecodePage(std::int32_t Index) override
    {
        RequireTimeLeft(options_);
        const QuintrelPdfModule& api = *module_.Api;
        Message message;
        std::int64_t width = 0, height = 0, imageBytes = 0;
        std::int32_t imageDpi = 0, bits = 8;
        int fromImages = 0;
        if (!options_.PdfRender)
            fromImages = api.ImageFrame(document_, Index, &width, &height, &imageDpi, &bits, &imageBytes,
                                        message.Text(), message.Size());
        if (fromImages < 0) message.Fail();
        if (fromImages == 0 &&
            api.PageSize(document_, Index, options_.PdfDpi, &width, &height, message.Text(), message.Size()) == 0)
            message.Fail();
        if (fromImages == 0) bits = 8;
        RequirePageSize(width, height, bits, options_);
        const auto bytes = static_cast<std::uint64_t>((width * bits + 7) / 8 * height);
        // The renderer draws into a bitmap of its own before it copies the rows over; the
        // images are decoded one at a time before they are drawn. Both take poppler's
        // tables and buffers besides.
        if (fromImages != 0) RequirePageSize(imageBytes, 1, 8, options_);
        const std::uint64_t drawing =
            (fromImages != 0 ? static_cast<std::uint64_t>(imageBytes) : 2 * static_cast<std::uint64_t>(width * height)) +
            PopplerWorkingBytes;
        const MemoryReservation held = ReserveMemory(options_.Budget, drawing);
        const std::int32_t dpi = fromImages != 0 ? imageDpi : options_.PdfDpi;
        const QuintrelPdfRequest asked{Index, dpi, width, height, fromImages, bits, drawing + bytes};
        std::shared_ptr<SharedFrame> frame;
        {
            const std::lock_guard lock(drawing_);
            frame = FrameOf(bytes);
            if (renderer_ == nullptr || !renderer_->Running()) renderer_ = StartRenderer();
            renderer_->Draw(asked, *frame, options_);
        }
        const QuintrelPdfFrameHeader& header = frame->Header();
        if (header.Done == 0) {
            if (header.Message[0] != '\0') throw Error(header.Message);
            throw Error("the PDF page cannot be rendered: its renderer failed");
        }
        if (header.Width < 1 || header.Height < 1 || header.Width > width || header.Height > height)
            throw Error("the PDF page cannot be rendered");
        const std::ptrdiff_t stride = bits == 1 ? (width + 7) / 8 : width;
        const ImageView view(frame->Pixels(), header.Width, header.Height, stride,
                             bits == 1 ? PixelFormat::Mono1 : PixelFormat::Grey8);
        return Page(view, Index + 1, dpi, std::move(frame));
    }

private:
    // The last page's frame when no page views it any more and it has the size asked for:
    // its memory is then mapped already, here and in the renderer, and drawing into it
    // costs no page faults.
    std::shared_ptr<SharedFrame> FrameOf(std::uint64_t PixelBytes)
    {
        if (last_ == nullptr || last_.use_count() > 1 || last_->PixelBytes() != PixelBytes) {
            last_.reset();
            last_ = std::make_shared<SharedFrame>(PixelBytes, ReserveMemory(options_.Budget, PixelBytes));
        }
        last_->Clear();
        return last_;
    }

    std::unique_ptr<Renderer> StartRenderer()
    {
        std::vector<std::string> arguments = {module_.Renderer.string(), module_.Path.string(),
                                              std::to_string(::getpid())};
        if (file_ == nullptr) arguments.push_back(path_.string());
        return std::make_unique<Renderer>(arguments, Bytes());
    }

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
    std::mutex drawing_;
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<SharedFrame> last_;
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
