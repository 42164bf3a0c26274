// The PDF module: poppler-cpp behind the C interface of PdfModuleApi.h.
#include "PdfModuleApi.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

struct QuintrelPdfDocument {
    std::unique_ptr<poppler::document> Document;
};

struct QuintrelPdfImage {
    poppler::image Image;
};

namespace {

constexpr double PointsPerInch = 72;

// poppler has one callback for the whole process; what it says goes to the thread whose
// call is running, and is kept only as the reason of a failure.
thread_local std::string* CurrentMessages = nullptr;

void OnPopplerMessage(const std::string& Message, void*)
{
    if (CurrentMessages != nullptr && CurrentMessages->empty()) *CurrentMessages = Message;
}

class MessageScope {
public:
    MessageScope() : previous_(CurrentMessages) { CurrentMessages = &messages_; }
    ~MessageScope() { CurrentMessages = previous_; }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

    // What went wrong, with poppler's first word on it when it said one.
    void Fail(const char* What, char* Message, std::size_t MessageSize) const
    {
        if (Message == nullptr || MessageSize == 0) return;
        std::snprintf(Message, MessageSize, "%s%s%s", What, messages_.empty() ? "" : ": ", messages_.c_str());
        // One line, whatever poppler put in it.
        for (char* c = Message; *c != '\0'; ++c)
            if (*c == '\n' || *c == '\r') *c = ' ';
    }

private:
    std::string messages_;
    std::string* previous_;
};

QuintrelPdfDocument* Opened(std::unique_ptr<poppler::document> Document, const MessageScope& Scope, char* Message,
                            std::size_t MessageSize)
{
    if (Document == nullptr) {
        Scope.Fail("the file is not a readable PDF", Message, MessageSize);
        return nullptr;
    }
    // Many scanned documents carry only an owner password and open without one.
    if (Document->is_locked()) {
        Scope.Fail("the PDF is locked by a password", Message, MessageSize);
        return nullptr;
    }
    return new QuintrelPdfDocument{std::move(Document)};
}

QuintrelPdfDocument* OpenFile(const char* Path, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        return Opened(std::unique_ptr<poppler::document>(poppler::document::load_from_file(Path)), scope, Message,
                      MessageSize);
    } catch (const std::exception&) {
        scope.Fail("the PDF cannot be opened", Message, MessageSize);
        return nullptr;
    }
}

QuintrelPdfDocument* OpenBytes(const std::uint8_t* Data, std::size_t Size, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    if (Size > static_cast<std::size_t>(INT32_MAX)) {
        scope.Fail("the PDF is larger than 2 GiB", Message, MessageSize);
        return nullptr;
    }
    try {
        return Opened(std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
                          reinterpret_cast<const char*>(Data), static_cast<int>(Size))),
                      scope, Message, MessageSize);
    } catch (const std::exception&) {
        scope.Fail("the PDF cannot be opened", Message, MessageSize);
        return nullptr;
    }
}

void Close(QuintrelPdfDocument* Document) { delete Document; }

std::int32_t PageCount(const QuintrelPdfDocument* Document)
{
    const MessageScope scope;
    return Document->Document->pages();
}

std::unique_ptr<poppler::page> PageOf(const QuintrelPdfDocument* Document, std::int32_t Index)
{
    return std::unique_ptr<poppler::page>(Document->Document->create_page(Index));
}

// Rendering rounds the page up to whole pixels: one more each way is an upper bound.
std::int64_t PixelsOf(double Points, double Dpi)
{
    const double pixels = std::ceil(std::fabs(Points) * Dpi / PointsPerInch) + 1;
    return pixels < 1 || !(pixels < 1e15) ? std::int64_t{1} << 50 : static_cast<std::int64_t>(pixels);
}

int PageSize(const QuintrelPdfDocument* Document, std::int32_t Index, double Dpi, std::int64_t* Width,
             std::int64_t* Height, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        const std::unique_ptr<poppler::page> page = PageOf(Document, Index);
        if (page == nullptr) {
            scope.Fail("the PDF page cannot be read", Message, MessageSize);
            return 0;
        }
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        const bool turned =
            page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape;
        *Width = PixelsOf(turned ? box.height() : box.width(), Dpi);
        *Height = PixelsOf(turned ? box.width() : box.height(), Dpi);
        return 1;
    } catch (const std::exception&) {
        scope.Fail("the PDF page cannot be read", Message, MessageSize);
        return 0;
    }
}

QuintrelPdfImage* Render(const QuintrelPdfDocument* Document, std::int32_t Index, double Dpi, char* Message,
                         std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        const std::unique_ptr<poppler::page> page = PageOf(Document, Index);
        if (page == nullptr) {
            scope.Fail("the PDF page cannot be read", Message, MessageSize);
            return nullptr;
        }
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        poppler::image image = renderer.render_page(page.get(), Dpi, Dpi);
        if (!image.is_valid() || image.width() < 1 || image.height() < 1) {
            scope.Fail("the PDF page cannot be rendered", Message, MessageSize);
            return nullptr;
        }
        return new QuintrelPdfImage{std::move(image)};
    } catch (const std::exception&) {
        scope.Fail("the PDF page cannot be rendered", Message, MessageSize);
        return nullptr;
    }
}

void ImageLayout(const QuintrelPdfImage* Image, const std::uint8_t** Data, std::int32_t* Width, std::int32_t* Height,
                 std::ptrdiff_t* Stride)
{
    *Data = reinterpret_cast<const std::uint8_t*>(Image->Image.const_data());
    *Width = Image->Image.width();
    *Height = Image->Image.height();
    *Stride = Image->Image.bytes_per_row();
}

void FreeImage(QuintrelPdfImage* Image) { delete Image; }

const QuintrelPdfModule Module = {QUINTREL_PDF_MODULE_VERSION, OpenFile, OpenBytes, Close, PageCount, PageSize,
                                  Render, ImageLayout, FreeImage};

// poppler-cpp sets up its process-wide state (font lists, encodings) when a first
// document opens and tears it down when the last one closes: about 8 ms for every file
// of a batch. A document of no pages kept open for the life of the process keeps it up.
constexpr char EmptyPdf[] = "%PDF-1.0\n"
                            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                            "trailer << /Root 1 0 R >>\n"
                            "%%EOF\n";

} // namespace

extern "C" __attribute__((visibility("default"))) const QuintrelPdfModule* quintrel_pdf_module(void)
{
    // Once, before any document: poppler's callback is the whole process's.
    static const poppler::document* const keptOpen = [] {
        poppler::set_debug_error_function(OnPopplerMessage, nullptr);
        return poppler::document::load_from_raw_data(EmptyPdf, sizeof EmptyPdf - 1);
    }();
    static_cast<void>(keptOpen);
    return &Module;
}
