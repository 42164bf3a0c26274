// TIFF files: the directories, every page's strips or tiles in every compression libtiff
// reads, and the checks made before a page is allocated.
#include "PicturePages.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (quintrel::PictureFormatOf(std::span(Data, Size)) != quintrel::PictureFormat::Tiff) return 0;
    quintrel::fuzz::DecodePages(Data, Size, 16);
    return 0;
}
