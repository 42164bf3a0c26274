// The PDF renderer: draws one PDF page into the frame its caller shares, then ends. A
// program of its own, started afresh for each page, so that what poppler does cannot
// hang or outlast the reader: the reader's threads and their locks are not copied into
// it, as they would be into a forked copy of the reader, and the reader ends it at the
// file's time limit.
#include "PdfModuleApi.h"
#include "PdfRendererApi.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Request {
    const char* Module = nullptr;
    long Parent = 0;
    int32_t Page = 0;
    int32_t Dpi = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    bool Images = false;
    const char* Path = nullptr;  // null: the bytes of QUINTREL_PDF_FILE_DESCRIPTOR
};

bool Number(const char* Text, long long Low, long long High, long long& Value)
{
    char* end = nullptr;
    errno = 0;
    Value = std::strtoll(Text, &end, 10);
    return errno == 0 && end != Text && *end == '\0' && Value >= Low && Value <= High;
}

bool Parse(int Count, char** Words, Request& Into)
{
    if (Count != 8 && Count != 9) return false;
    long long parent = 0, page = 0, dpi = 0, width = 0, height = 0;
    if (!Number(Words[2], 1, INT32_MAX, parent) || !Number(Words[3], 0, INT32_MAX, page) ||
        !Number(Words[4], 1, INT32_MAX, dpi) || !Number(Words[5], 1, INT32_MAX, width) ||
        !Number(Words[6], 1, INT32_MAX, height))
        return false;
    const std::string mode = Words[7];
    if (mode != "images" && mode != "render") return false;
    Into = {Words[1],
            static_cast<long>(parent),
            static_cast<int32_t>(page),
            static_cast<int32_t>(dpi),
            width,
            height,
            mode == "images",
            Count == 9 ? Words[8] : nullptr};
    return true;
}

// The frame's header and rows, mapped from the descriptor the reader left open.
struct Frame {
    QuintrelPdfFrameHeader* Header = nullptr;
    uint8_t* Pixels = nullptr;
};

bool MapFrame(const Request& Asked, Frame& Into)
{
    const auto size = static_cast<size_t>(QUINTREL_PDF_FRAME_PIXELS_AT + Asked.Width * Asked.Height);
    struct stat status {};
    if (::fstat(QUINTREL_PDF_FRAME_DESCRIPTOR, &status) != 0 || static_cast<size_t>(status.st_size) != size)
        return false;
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, QUINTREL_PDF_FRAME_DESCRIPTOR, 0);
    if (map == MAP_FAILED) return false;
    Into.Header = static_cast<QuintrelPdfFrameHeader*>(map);
    Into.Pixels = static_cast<uint8_t*>(map) + QUINTREL_PDF_FRAME_PIXELS_AT;
    return true;
}

[[noreturn]] void Fail(Frame& Into, const std::string& Message)
{
    std::snprintf(Into.Header->Message, sizeof Into.Header->Message, "%s", Message.c_str());
    ::_exit(1);
}

const QuintrelPdfModule& OpenModule(const char* Path, Frame& Into)
{
    void* handle = ::dlopen(Path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) Fail(Into, std::string("the PDF module cannot be loaded by its renderer: ") + ::dlerror());
    const auto entry = reinterpret_cast<QuintrelPdfModuleEntry>(::dlsym(handle, QUINTREL_PDF_MODULE_ENTRY));
    const QuintrelPdfModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->Version != QUINTREL_PDF_MODULE_VERSION)
        Fail(Into, std::string("the PDF module at ") + Path + " is not one its renderer can use");
    return *module;
}

QuintrelPdfDocument* OpenDocument(const QuintrelPdfModule& Module, const Request& Asked, Frame& Into)
{
    QuintrelPdfFrameHeader& header = *Into.Header;
    if (Asked.Path != nullptr) return Module.OpenFile(Asked.Path, header.Message, sizeof header.Message);
    struct stat status {};
    if (::fstat(QUINTREL_PDF_FILE_DESCRIPTOR, &status) != 0 || status.st_size < 1)
        Fail(Into, "the PDF's bytes did not reach its renderer");
    const auto size = static_cast<size_t>(status.st_size);
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, QUINTREL_PDF_FILE_DESCRIPTOR, 0);
    if (bytes == MAP_FAILED) Fail(Into, "the PDF's bytes did not reach its renderer");
    return Module.OpenBytes(static_cast<const uint8_t*>(bytes), size, header.Message, sizeof header.Message);
}

void Render(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document, const Request& Asked, Frame& Into)
{
    QuintrelPdfFrameHeader& header = *Into.Header;
    QuintrelPdfImage* rendered =
        Module.Render(Document, Asked.Page, Asked.Dpi, header.Message, sizeof header.Message);
    if (rendered == nullptr) ::_exit(1);
    const uint8_t* data = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    Module.ImageLayout(rendered, &data, &width, &height, &stride);
    if (width > Asked.Width || height > Asked.Height) Fail(Into, "the PDF page was rendered larger than its size");
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(Into.Pixels + y * Asked.Width, data + y * stride, static_cast<size_t>(width));
    header.Width = width;
    header.Height = height;
}

void DrawImages(const QuintrelPdfModule& Module, const QuintrelPdfDocument* Document, const Request& Asked,
                Frame& Into)
{
    QuintrelPdfFrameHeader& header = *Into.Header;
    if (Module.DrawImages(Document, Asked.Page, Asked.Dpi, Into.Pixels, Asked.Width, Asked.Height, header.Message,
                          sizeof header.Message) == 0)
        ::_exit(1);
    header.Width = static_cast<int32_t>(Asked.Width);
    header.Height = static_cast<int32_t>(Asked.Height);
}

} // namespace

int main(int Count, char** Words)
{
    Request asked;
    if (!Parse(Count, Words, asked)) {
        std::fputs("usage: " QUINTREL_PDF_RENDERER_NAME " MODULE PARENT PAGE DPI WIDTH HEIGHT images|render [PATH]\n",
                   stderr);
        return 2;
    }
    // A reader killed at once leaves no renderer behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != asked.Parent) return 1;
    Frame frame;
    if (!MapFrame(asked, frame)) return 1;
    const QuintrelPdfModule& module = OpenModule(asked.Module, frame);
    const QuintrelPdfDocument* document = OpenDocument(module, asked, frame);
    if (document == nullptr) ::_exit(1);
    if (asked.Images)
        DrawImages(module, document, asked, frame);
    else
        Render(module, document, asked, frame);
    frame.Header->Done = 1;
    // Nothing of poppler's to tear down: the process ends here.
    ::_exit(0);
}
