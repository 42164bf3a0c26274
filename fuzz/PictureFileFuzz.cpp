// Any bytes through the file-to-pages dispatch: the format chosen by the first bytes,
// then BMP in every layout Qt's reader takes, PBM, PGM and PPM, and the others. PDF
// pages are the PDF target's: rendering them would slow this one a hundredfold.
#include "PicturePages.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (quintrel::PictureFormatOf(std::span(Data, Size)) == quintrel::PictureFormat::Pdf) return 0;
    quintrel::fuzz::DecodePages(Data, Size, 4);
    return 0;
}
