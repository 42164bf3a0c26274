// The PDF renderer: draws the pages of one PDF, each into the frame its caller shares. A
// program of its own, started for each document, so that what poppler does cannot hang,
// outgrow its page's memory or outlast the reader: the reader's threads and their locks
// are not copied into it, as they would be into a forked copy of the reader, and the
// reader ends it at the file's time limit or when it takes more memory than its page may.
#include "pdfmodule/PdfModuleApi.h"
#include "pdfmodule/PdfRendererApi.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUINTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QUINTREL_SANITIZED 1
#endif
#endif

#ifdef QUINTREL_SANITIZED
// The address sanitizer keeps freed memory from reuse, by default up to 256 MiB: the reader
// would see that in the renderer's resident memory as what a page takes.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "quarantine_size_mb=1";
}
#endif

namespace {

struct Arguments {
    const char* Module = nullptr;
    long Parent = 0;
    const char* Path = nullptr;  // null: the bytes of QUINTREL_PDF_FILE_DESCRIPTOR
};

bool Parse(int Count, char** Words, Arguments& Into)
{
    if (Count != 3 && Count != 4) return false;
    char* end = nullptr;
    errno = 0;
    const long long parent = std::strtoll(Words[2], &end, 10);
    if (errno != 0 || end == Words[2] || *end != '\0' || parent < 1 || parent > INT32_MAX) return false;
    Into = {Words[1], static_cast<long>(parent), Count == 4 ? Words[3] : nullptr};
    return true;
}

// The next request and its frame's descriptor; false once the reader has closed the socket.
bool NextRequest(QuintrelPdfRequest& Into, int& Frame)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec data{&Into, sizeof Into};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received = 0;
    do
        received = ::recvmsg(QUINTREL_PDF_REQUEST_DESCRIPTOR, &message, MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    const cmsghdr* passed = CMSG_FIRSTHDR(&message);
    if (received != static_cast<ssize_t>(sizeof Into) || passed == nullptr || passed->cmsg_type != SCM_RIGHTS)
        return false;
    std::memcpy(&Frame, CMSG_DATA(passed), sizeof Frame);
    return true;
}

// A page's frame: its header and rows, mapped from the descriptor the request brought.
// The mapping is kept: the reader hands the same frame over again for a page of the same
// size once no page views it, and its memory, mapped, is drawn into without page faults.
class Frame {
public:
    Frame() = default;
    ~Frame() { Unmap(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Whether the frame of Descriptor, which is closed here, is mapped at the size asked.
    bool Map(int Descriptor, const QuintrelPdfRequest& Asked)
    {
        const int64_t row = Asked.Bits == 1 ? (Asked.Width + 7) / 8 : Asked.Width;
        const bool sane = (Asked.Bits == 1 || Asked.Bits == 8) && Asked.Width > 0 && Asked.Height > 0 &&
                          Asked.Width <= INT32_MAX && Asked.Height <= INT32_MAX;
        const size_t size = sane ? static_cast<size_t>(QUINTREL_PDF_FRAME_PIXELS_AT + row * Asked.Height) : 0;
        struct stat status {};
        const bool fits = sane && ::fstat(Descriptor, &status) == 0 && static_cast<size_t>(status.st_size) == size;
        if (fits && (map_ == nullptr || status.st_dev != device_ || status.st_ino != inode_ || size != size_)) {
            Unmap();
            void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Descriptor, 0);
            if (map != MAP_FAILED) map_ = map, size_ = size, device_ = status.st_dev, inode_ = status.st_ino;
        }
        ::close(Descriptor);
        return fits && map_ != nullptr;
    }

    QuintrelPdfFrameHeader& Header() const { return *static_cast<QuintrelPdfFrameHeader*>(map_); }
    uint8_t* Pixels() const { return static_cast<uint8_t*>(map_) + QUINTREL_PDF_FRAME_PIXELS_AT; }

private:
    void Unmap()
    {
        if (map_ != nullptr) ::munmap(map_, size_);
        map_ = nullptr;
    }

    void* map_ = nullptr;
    size_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Why the renderer could not start, one line on its standard error, which the reader reads.
[[noreturn]] void Fail(const std::string& Message)
{
    std::fprintf(stderr, "%s\n", Message.c_str());
    std::fflush(stderr);
    ::_exit(1);
}

// Ready for a request, or a request answered: its frame's header is written, done or not.
void Answer()
{
    const char done = 1;
    while (::send(QUINTREL_PDF_REQUEST_DESCRIPTOR, &done, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

const QuintrelPdfModule& OpenModule(const char* Path)
{
    void* handle = ::dlopen(Path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) Fail(std::string("the PDF module cannot be loaded by its renderer: ") + ::dlerror());
    const auto entry = reinterpret_cast<QuintrelPdfModuleEntry>(::dlsym(handle, QUINTREL_PDF_MODULE_ENTRY));
    const QuintrelPdfModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->Version != QUINTREL_PDF_MODULE_VERSION)
        Fail(std::string("the PDF module at ") + Path + " is not one its renderer can use");
    return *module;
}

const QuintrelPdfDocument& OpenDocument(const QuintrelPdfModule& Module, const Arguments& Given)
{
    char message[512] = {};
    QuintrelPdfDocument* document = nullptr;
    if (Given.Path != nullptr) {
        document = Module.OpenFile(Given.Path, message, sizeof message);
    } else {
        struct stat status {};
        void* bytes = MAP_FAILED;
        if (::fstat(QUINTREL_PDF_FILE_DESCRIPTOR, &status) == 0 && status.st_size > 0)
            bytes = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                           QUINTREL_PDF_FILE_DESCRIPTOR, 0);
        if (bytes == MAP_FAILED) Fail("the PDF's bytes did not reach its renderer");
        document = Module.OpenBytes(static_cast<const uint8_t*>(bytes), static_cast<size_t>(status.st_size), message,
                                    sizeof message);
    }
    if (document == nullptr) Fail(message);
    return *document;
}

// The process's address space held to what it maps now and what the page may add, so that
// poppler's allocations past it fail (and say so) rather than take the machine. The
// sanitizers reserve terabytes of address space: there the reader's watch of the resident
// memory alone holds the bound.
void LimitMemory([[maybe_unused]] uint64_t AllowedBytes)
{
#ifndef QUINTREL_SANITIZED
    unsigned long long mapped = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &mapped) != 1) mapped = 0;
        std::fclose(statm);
    }
    if (mapped == 0) return;
    const uint64_t limit = mapped * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + AllowedBytes;
    rlimit bounds{};
    if (::getrlimit(RLIMIT_AS, &bounds) != 0) return;
    bounds.rlim_cur = bounds.rlim_max == RLIM_INFINITY ? limit : std::min<rlim_t>(limit, bounds.rlim_max);
    ::setrlimit(RLIMIT_AS, &bounds);
#endif
}

void Render(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document, const QuintrelPdfRequest& Asked,
            const Frame& Into)
{
    QuintrelPdfFrameHeader& header = Into.Header();
    QuintrelPdfImage* rendered = Module.Render(Document, Asked.Page, Asked.Dpi, header.Message, sizeof header.Message);
    if (rendered == nullptr) return;
    const uint8_t* data = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    Module.ImageLayout(rendered, &data, &width, &height, &stride);
    if (width > Asked.Width || height > Asked.Height) {
        std::snprintf(header.Message, sizeof header.Message, "the PDF page was rendered larger than its size");
    } else {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(Into.Pixels() + y * Asked.Width, data + y * stride, static_cast<size_t>(width));
        header.Width = width;
        header.Height = height;
        header.Done = 1;
    }
    Module.FreeImage(rendered);
}

void DrawImages(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document,
                const QuintrelPdfRequest& Asked, const Frame& Into)
{
    QuintrelPdfFrameHeader& header = Into.Header();
    if (Module.DrawImages(Document, Asked.Page, Asked.Dpi, Asked.Bits, Into.Pixels(), Asked.Width, Asked.Height,
                          header.Message, sizeof header.Message) == 0)
        return;
    header.Width = static_cast<int32_t>(Asked.Width);
    header.Height = static_cast<int32_t>(Asked.Height);
    header.Done = 1;
}

} // namespace

int main(int Count, char** Words)
{
    Arguments given;
    if (!Parse(Count, Words, given)) {
        std::fputs("usage: " QUINTREL_PDF_RENDERER_NAME " MODULE PARENT [PATH]\n", stderr);
        return 2;
    }
    // A reader killed at once leaves no renderer behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != given.Parent) return 1;
    // Opened before the first request, so that what a page takes is measured from here.
    const QuintrelPdfModule& module = OpenModule(given.Module);
    const QuintrelPdfDocument& document = OpenDocument(module, given);
    Answer();
    QuintrelPdfRequest asked{};
    int descriptor = -1;
    Frame frame;
    while (NextRequest(asked, descriptor)) {
        if (!frame.Map(descriptor, asked)) return 1;
        LimitMemory(asked.AllowedBytes);
        if (asked.Images != 0)
            DrawImages(module, &document, asked, frame);
        else
            Render(module, &document, asked, frame);
        Answer();
    }
    // Nothing of poppler's to tear down: the process ends here.
    ::_exit(0);
}
