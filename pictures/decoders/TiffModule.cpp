/*
 * Exports the TIFF decoder module, whose one entry gives the library both ways of opening a TIFF:
 * from a path, or from bytes already held whole.
 */
#include "decoders/DecoderModuleApi.h"
#include "TiffDecoder.h"

using namespace quintrel::pictures;

// Each cast picks the OpenTiff overload whose signature matches that slot, path first, held bytes
// second.
QUINTREL_DECODER_MODULE(DecoderModuleVersion,
                        static_cast<std::unique_ptr<quintrel::PageSource> (*)(const std::filesystem::path&,
                                                                               const quintrel::PictureOptions&)>(OpenTiff),
                        static_cast<std::unique_ptr<quintrel::PageSource> (*)(std::shared_ptr<const HeldBytes>,
                                                                               const quintrel::PictureOptions&)>(OpenTiff))
