// PDF files through the PDF module: opening, a password that locks it, every page's size
// and rendering, at a low resolution.
#include "PicturePages.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (quintrel::PictureFormatOf(std::span(Data, Size)) != quintrel::PictureFormat::Pdf) return 0;
    quintrel::fuzz::DecodePages(Data, Size, 4);
    return 0;
}
