// Any bytes through the file-to-pages dispatch: the format chosen by the first bytes,
// then BMP in every layout Qt's reader takes, PBM, PGM and PPM, and the others.
#include "PicturePages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    quintrel::fuzz::DecodePages(Data, Size, 4);
    return 0;
}
