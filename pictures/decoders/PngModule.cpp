#include "decoders/DecoderModuleApi.h"
#include "PngDecoder.h"
#include "OnePage.h"

using namespace quintrel::pictures;

namespace {

std::unique_ptr<quintrel::PageSource> OpenHeld(std::shared_ptr<const HeldBytes> File, const quintrel::PictureOptions& Options)
{
    return std::make_unique<OnePage>(
        [](std::shared_ptr<const HeldBytes> Held, const quintrel::PictureOptions& Of) { return DecodePng(Held->Bytes, Of); },
        std::move(File), Options);
}

} // namespace

// Files of one page are held whole before they are decoded: no OpenPath.
QUINTREL_DECODER_MODULE(DecoderModuleVersion, nullptr, OpenHeld)
