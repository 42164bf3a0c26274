/*
 * Connects the batch reader to the annotation module. The constructor finds and loads the shared
 * object, checks its interface version and starts it, and the destructor stops it. Annotate copies
 * each barcode into the module's plain C mark, describes the page without copying its pixels, and
 * lets the module stream PNG bytes straight into the file writer through a callback. MemoryFor
 * bounds what one Annotate call takes besides the page.
 */
#include "Annotator.h"

#include "AnnotationModuleApi.h"
#include "pictures/ModuleLoader.h"
#include "quintrel/Error.h"

#include <algorithm>
#include <array>

namespace quintrel::batch {
namespace {

constexpr char ModuleName[] = "quintrel-annotate.so";

const QuintrelAnnotationModule* LoadModule()
{
    const pictures::OpenedModule opened =
        pictures::OpenModule(pictures::ModuleCandidates("QUINTREL_ANNOTATION_MODULE", ModuleName,
                                                        {QUINTREL_ANNOTATION_MODULE_INSTALLED, QUINTREL_ANNOTATION_MODULE_BUILT}),
                             QUINTREL_ANNOTATION_MODULE_ENTRY, "the annotation module",
                             "annotated pictures need the annotation module");
    const auto entry = reinterpret_cast<QuintrelAnnotationModuleEntry>(opened.Entry);
    const QuintrelAnnotationModule* api = entry != nullptr ? entry() : nullptr;
    // A missing entry or another interface version is refused, because the structs and function
    // pointers would not line up.
    if (api == nullptr || api->Version != QUINTREL_ANNOTATION_MODULE_VERSION)
        throw Error("the annotation module at " + opened.Path.string() + " is not one this program can use");
    return api;
}

void WriteToFile(void* Context, const char* Bytes, std::size_t Size)
{
    // Context is the WholeFileWriter that Annotate passes as SinkContext, so each piece the module
    // makes goes straight to the file.
    static_cast<WholeFileWriter*>(Context)->Write({Bytes, Size});
}

// zlib's window and hash chains at its default level, with room to spare.
constexpr std::uint64_t EncoderBytes = std::uint64_t{1} << 20;

} // namespace

Annotator::Annotator() : module_(LoadModule())
{
    std::array<char, 512> message{};
    if (module_->Start(message.data(), message.size()) == 0) throw Error(message.data());
}

Annotator::~Annotator() { module_->Stop(); }

std::optional<std::string> Annotator::Annotate(const ImageView& Page, const std::vector<Barcode>& Codes,
                                               WholeFileWriter& Png) const
{
    std::vector<QuintrelAnnotationMark> marks;
    // A code read at 90 or 270 degrees was read along columns, so its band is marked as columns.
    for (const Barcode& code : Codes)
        marks.push_back({code.BandFirst, code.BandLast, code.Orientation == 90 || code.Orientation == 270,
                         code.Area.Left, code.Area.Top, code.Area.Right, code.Area.Bottom, code.Text.data(),
                         code.Text.size()});
    const QuintrelAnnotationPage page{Page.Data(), Page.Width(), Page.Height(), Page.Stride(),
                                      static_cast<std::uint8_t>(Page.Format()), Page.BarBit()};
    std::array<char, 512> message{};
    if (module_->Annotate(&page, marks.data(), marks.size(), WriteToFile, &Png, message.data(), message.size()) == 0)
        return std::string(message.data());
    return std::nullopt;
}

std::uint64_t Annotator::MemoryFor(const ImageView& Page)
{
    const auto rows = static_cast<std::uint64_t>(std::min(Page.Height(), QUINTREL_ANNOTATION_ROWS_AT_ONCE));
    const auto width = static_cast<std::uint64_t>(Page.Width());
    // Example: a page 1000 pixels wide at 8 bits a pixel and 2000 rows high takes 64 × (1000 +
    // 4000) = 320000 bytes, plus 8000 for the encoder's two colour rows, plus 1048576, which makes
    // 1376576.
    return rows * ((width * BitsPerPixel(Page.Format()) + 7) / 8 + 4 * width) + 2 * 4 * width + EncoderBytes;
}

} // namespace quintrel::batch
