/*
 * Loads a shared annotation module at run time and uses its C entry table to draw a page's found
 * codes into a PNG. The constructor finds the module, checks its version and then starts it, and
 * the destructor stops it. Annotate turns the page and its barcodes into the module's plain
 * structs and collects the PNG bytes through a callback that appends to a string. Every call
 * shares the one module pointer the constructor got.
 */
#include "Annotator.h"

#include "annotate/AnnotationModuleApi.h"
#include "quintrel/Error.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace quintrel::cli {
namespace {

constexpr char ModuleName[] = "quintrel-annotate.so";

// Where the module may be: QUINTREL_ANNOTATION_MODULE alone when it is set; otherwise
// beside the running program, where it is installed and where the build left it.
std::vector<std::filesystem::path> ModuleCandidates()
{
    // Only a non-empty value counts; an empty variable falls back to the usual places.
    if (const char* chosen = std::getenv("QUINTREL_ANNOTATION_MODULE"); chosen != nullptr && *chosen != '\0')
        return {chosen};
    std::vector<std::filesystem::path> candidates;
    std::error_code failure;
    if (const auto program = std::filesystem::read_symlink("/proc/self/exe", failure); !failure)
        candidates.push_back(program.parent_path() / ModuleName);
    candidates.emplace_back(QUINTREL_ANNOTATION_MODULE_INSTALLED);
    return candidates;
}

const QuintrelAnnotationModule* LoadModule()
{
    std::string tried;
    for (const std::filesystem::path& candidate : ModuleCandidates()) {
        tried += (tried.empty() ? "" : ", ") + candidate.string();
        std::error_code failure;
        // A candidate that is not there moves on to the next one. One that exists but fails to
        // load or to pass the check ends the search with an error.
        if (!std::filesystem::is_regular_file(candidate, failure)) continue;
        // Never closed: the toolkit it starts keeps running until the program ends.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw Error("the annotation module at " + candidate.string() + " cannot be loaded: " + dlerror());
        const auto entry = reinterpret_cast<QuintrelAnnotationModuleEntry>(dlsym(handle, QUINTREL_ANNOTATION_MODULE_ENTRY));
        const QuintrelAnnotationModule* api = entry != nullptr ? entry() : nullptr;
        if (api == nullptr || api->Version != QUINTREL_ANNOTATION_MODULE_VERSION)
            throw Error("the annotation module at " + candidate.string() + " is not one this program can use");
        return api;
    }
    throw Error("annotated pictures need the annotation module, not found at " + tried);
}

void AppendToString(void* Context, const char* Bytes, std::size_t Size) { static_cast<std::string*>(Context)->append(Bytes, Size); }

} // namespace

Annotator::Annotator() : module_(LoadModule())
{
    // Zero-filled, so the error text is empty when the module writes nothing into it.
    std::array<char, 512> message{};
    if (module_->Start(message.data(), message.size()) == 0) throw Error(message.data());
}

Annotator::~Annotator() { module_->Stop(); }

std::optional<std::string> Annotator::Annotate(const ImageView& Page, const std::vector<Barcode>& Codes,
                                               std::string& Png) const
{
    std::vector<QuintrelAnnotationMark> marks;
    // Each mark points into its code's own text, so Codes must stay alive until the module
    // returns. The flag is true only for codes turned 90 or 270.
    for (const Barcode& code : Codes)
        marks.push_back({code.BandFirst, code.BandLast, code.Orientation == 90 || code.Orientation == 270,
                         code.Area.Left, code.Area.Top, code.Area.Right, code.Area.Bottom, code.Text.data(),
                         code.Text.size()});
    const QuintrelAnnotationPage page{Page.Data(), Page.Width(), Page.Height(), Page.Stride(),
                                      static_cast<std::uint8_t>(Page.Format()), Page.BarBit()};
    std::array<char, 512> message{};
    // Emptied first, so that Png holds only the bytes this call appends through AppendToString.
    Png.clear();
    // A zero return means failure and gives back the module's message; any other return gives
    // nothing.
    if (module_->Annotate(&page, marks.data(), marks.size(), AppendToString, &Png, message.data(), message.size()) == 0)
        return std::string(message.data());
    return std::nullopt;
}

} // namespace quintrel::cli
