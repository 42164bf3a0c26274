// PNG and JPEG files: libpng's and libjpeg's errors turned into the page's, transparency
// laid on white, CMYK, resolutions, and the checks made before a page is allocated.
#include "PicturePages.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const auto format = quintrel::PictureFormatOf(std::span(Data, Size));
    if (format != quintrel::PictureFormat::Png && format != quintrel::PictureFormat::Jpeg) return 0;
    quintrel::fuzz::DecodePages(Data, Size, 1);
    return 0;
}
