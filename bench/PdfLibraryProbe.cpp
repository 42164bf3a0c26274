// What each candidate PDF library costs to hand over every page's image decoded to
// pixels, without reading any code: built and timed by bench/pdf-pages.py --libraries.
//   pdf-library-probe poppler|qpdf FILE.pdf     prints the pixels decoded
// qpdf decodes Flate and DCT but not CCITT: its G4 images are only unpacked from the
// stream, and libtiff's decoding (the G4 TIFF row of the same table) comes on top.
#include <GlobalParams.h>
#include <Gfx.h>
#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <goo/GooString.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Receives each image of a page as poppler's content parser meets it, and pulls its rows.
class ImagePixels : public OutputDev {
public:
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return false; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

    void drawImageMask(GfxState*, Object*, Stream* Str, int Width, int Height, bool, bool, bool) override
    {
        Pull(Str, Width, Height, 1, 1);
    }
    void drawImage(GfxState*, Object*, Stream* Str, int Width, int Height, GfxImageColorMap* Map, bool, const int*,
                   bool) override
    {
        Pull(Str, Width, Height, Map->getNumPixelComps(), Map->getBits());
    }

    long long Pixels = 0;

private:
    void Pull(Stream* Str, int Width, int Height, int Components, int Bits)
    {
        ImageStream rows(Str, Width, Components, Bits);
        rows.reset();
        for (int y = 0; y < Height; ++y)
            if (rows.getLine() != nullptr) Pixels += Width;
        rows.close();
    }
};

long long WithPoppler(const char* Path)
{
    globalParams = std::make_unique<GlobalParams>();
    PDFDoc document(std::make_unique<GooString>(Path));
    if (!document.isOk()) return -1;
    ImagePixels device;
    for (int page = 1; page <= document.getNumPages(); ++page)
        document.displayPage(&device, page, 72, 72, 0, true, false, false);
    return device.Pixels;
}

long long WithQpdf(const char* Path)
{
    QPDF document;
    document.processFile(Path);
    long long bytes = 0;
    for (auto& page : QPDFPageDocumentHelper(document).getAllPages())
        page.forEachImage(true, [&](QPDFObjectHandle& image, QPDFObjectHandle&, std::string const&) {
            // CCITT is left to libtiff: qpdf hands over the stream unpacked of its other filters.
            const bool decodable = image.pipeStreamData(nullptr, 0, qpdf_dl_all, true);
            bytes += static_cast<long long>(
                (decodable ? image.getStreamData(qpdf_dl_all) : image.getRawStreamData())->getSize());
        });
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pdf-library-probe poppler|qpdf FILE.pdf\n");
        return 2;
    }
    const long long amount = std::strcmp(argv[1], "poppler") == 0 ? WithPoppler(argv[2]) : WithQpdf(argv[2]);
    std::printf("%lld\n", amount);
    return amount < 0 ? 1 : 0;
}
