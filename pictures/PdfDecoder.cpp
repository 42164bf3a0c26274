#include "PdfDecoder.h"

#include "ModuleLoader.h"

#include "pdfmodule/PdfModuleApi.h"

#include "quintrel/Error.h"

#include <array>
#include <string>
#include <vector>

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

// A rendered page, freed through the module that made it.
class RenderedImage {
public:
    RenderedImage(const QuintrelPdfModule& Module, QuintrelPdfImage* Image, MemoryReservation Reservation)
        : reservation_(std::move(Reservation)), module_(Module), image_(Image)
    {
    }
    ~RenderedImage() { module_.FreeImage(image_); }
    RenderedImage(const RenderedImage&) = delete;
    RenderedImage& operator=(const RenderedImage&) = delete;

private:
    MemoryReservation reservation_;
    const QuintrelPdfModule& module_;
    QuintrelPdfImage* image_;
};

class PdfSource final : public PageSource {
public:
    PdfSource(const std::filesystem::path& Path, std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
        : module_(Module()), file_(std::move(File)), options_(Options)
    {
        Message message;
        document_ = file_ != nullptr
                        ? module_.OpenBytes(file_->Bytes.data(), file_->Bytes.size(), message.Text(), message.Size())
                        : module_.OpenFile(Path.c_str(), message.Text(), message.Size());
        if (document_ == nullptr) message.Fail();
        pages_ = module_.PageCount(document_);
    }
    ~PdfSource() override { module_.Close(document_); }
    PdfSource(const PdfSource&) = delete;
    PdfSource& operator=(const PdfSource&) = delete;

    std::int32_t PageCount() const override { return pages_; }

    Page DecodePage(std::int32_t Index) override
    {
        const double dpi = options_.PdfDpi;
        Message message;
        std::int64_t width = 0, height = 0;
        if (module_.PageSize(document_, Index, dpi, &width, &height, message.Text(), message.Size()) == 0)
            message.Fail();
        RequirePageSize(width, height, 8, options_);
        // The renderer draws into a bitmap of its own before it hands over the image.
        const std::uint64_t bytes = static_cast<std::uint64_t>((width + 3) / 4 * 4 * height);
        MemoryReservation rendering = ReserveMemory(options_.Budget, 2 * bytes);
        QuintrelPdfImage* rendered = module_.Render(document_, Index, dpi, message.Text(), message.Size());
        if (rendered == nullptr) message.Fail();
        auto held = std::make_shared<RenderedImage>(module_, rendered, ReserveMemory(options_.Budget, bytes));
        const std::uint8_t* data = nullptr;
        std::int32_t renderedWidth = 0, renderedHeight = 0;
        std::ptrdiff_t stride = 0;
        module_.ImageLayout(rendered, &data, &renderedWidth, &renderedHeight, &stride);
        const ImageView view(data, renderedWidth, renderedHeight, stride, PixelFormat::Grey8);
        return Page(view, Index + 1, options_.PdfDpi, std::move(held));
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
