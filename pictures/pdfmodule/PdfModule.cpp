// The PDF module: poppler behind the C interface of PdfModuleApi.h. Pages are rendered
// by poppler-cpp; pages of nothing but images (scans) have their images decoded by
// poppler's core classes and drawn into a frame at their own resolution.
#include "pdfmodule/PdfModuleApi.h"

#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <goo/GooString.h>

#include <tiffio.h>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct QuintrelPdfDocument {
    std::unique_ptr<poppler::document> Document;
    // The same file for poppler's core classes; null when they cannot open it, and then
    // every page is rendered.
    std::unique_ptr<PDFDoc> Core;
};

struct QuintrelPdfImage {
    poppler::image Image;
};

namespace {

constexpr double PointsPerInch = 72;

// poppler has one callback for the whole process; what it says goes to the thread whose
// call is running, and is kept only as the reason of a failure.
thread_local std::string* CurrentMessages = nullptr;

void OnPopplerMessage(const std::string& Message, void*)
{
    if (CurrentMessages != nullptr && CurrentMessages->empty()) *CurrentMessages = Message;
}

class MessageScope {
public:
    MessageScope() : previous_(CurrentMessages) { CurrentMessages = &messages_; }
    ~MessageScope() { CurrentMessages = previous_; }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

    // What went wrong, with poppler's first word on it when it said one.
    void Fail(const char* What, char* Message, std::size_t MessageSize) const
    {
        if (Message == nullptr || MessageSize == 0) return;
        std::snprintf(Message, MessageSize, "%s%s%s", What, messages_.empty() ? "" : ": ", messages_.c_str());
        // One line, whatever poppler put in it.
        for (char* c = Message; *c != '\0'; ++c)
            if (*c == '\n' || *c == '\r') *c = ' ';
    }

private:
    std::string messages_;
    std::string* previous_;
};

QuintrelPdfDocument* Opened(std::unique_ptr<poppler::document> Document, std::unique_ptr<PDFDoc> Core,
                            const MessageScope& Scope, char* Message, std::size_t MessageSize)
{
    if (Document == nullptr) {
        Scope.Fail("the file is not a readable PDF", Message, MessageSize);
        return nullptr;
    }
    // Many scanned documents carry only an owner password and open without one.
    if (Document->is_locked()) {
        Scope.Fail("the PDF is locked by a password", Message, MessageSize);
        return nullptr;
    }
    if (Core != nullptr && !Core->isOk()) Core.reset();
    return new QuintrelPdfDocument{std::move(Document), std::move(Core)};
}

QuintrelPdfDocument* OpenFile(const char* Path, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        return Opened(std::unique_ptr<poppler::document>(poppler::document::load_from_file(Path)),
                      std::make_unique<PDFDoc>(std::make_unique<GooString>(Path)), scope, Message, MessageSize);
    } catch (const std::exception&) {
        scope.Fail("the PDF cannot be opened", Message, MessageSize);
        return nullptr;
    }
}

QuintrelPdfDocument* OpenBytes(const std::uint8_t* Data, std::size_t Size, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    if (Size > static_cast<std::size_t>(INT32_MAX)) {
        scope.Fail("the PDF is larger than 2 GiB", Message, MessageSize);
        return nullptr;
    }
    try {
        auto* bytes = new MemStream(reinterpret_cast<const char*>(Data), 0, static_cast<Goffset>(Size), Object(objNull));
        return Opened(std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
                          reinterpret_cast<const char*>(Data), static_cast<int>(Size))),
                      std::make_unique<PDFDoc>(bytes), scope, Message, MessageSize);
    } catch (const std::exception&) {
        scope.Fail("the PDF cannot be opened", Message, MessageSize);
        return nullptr;
    }
}

void Close(QuintrelPdfDocument* Document) { delete Document; }

std::int32_t PageCount(const QuintrelPdfDocument* Document)
{
    const MessageScope scope;
    return Document->Document->pages();
}

std::unique_ptr<poppler::page> PageOf(const QuintrelPdfDocument* Document, std::int32_t Index)
{
    return std::unique_ptr<poppler::page>(Document->Document->create_page(Index));
}

// Rendering rounds the page up to whole pixels: one more each way is an upper bound.
std::int64_t PixelsOf(double Points, double Dpi)
{
    const double pixels = std::ceil(std::fabs(Points) * Dpi / PointsPerInch) + 1;
    return pixels < 1 || !(pixels < 1e15) ? std::int64_t{1} << 50 : static_cast<std::int64_t>(pixels);
}

int PageSize(const QuintrelPdfDocument* Document, std::int32_t Index, double Dpi, std::int64_t* Width,
             std::int64_t* Height, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        const std::unique_ptr<poppler::page> page = PageOf(Document, Index);
        if (page == nullptr) {
            scope.Fail("the PDF page cannot be read", Message, MessageSize);
            return 0;
        }
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        const bool turned =
            page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape;
        *Width = PixelsOf(turned ? box.height() : box.width(), Dpi);
        *Height = PixelsOf(turned ? box.width() : box.height(), Dpi);
        return 1;
    } catch (const std::exception&) {
        scope.Fail("the PDF page cannot be read", Message, MessageSize);
        return 0;
    }
}

QuintrelPdfImage* Render(const QuintrelPdfDocument* Document, std::int32_t Index, double Dpi, char* Message,
                         std::size_t MessageSize)
{
    const MessageScope scope;
    try {
        const std::unique_ptr<poppler::page> page = PageOf(Document, Index);
        if (page == nullptr) {
            scope.Fail("the PDF page cannot be read", Message, MessageSize);
            return nullptr;
        }
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        poppler::image image = renderer.render_page(page.get(), Dpi, Dpi);
        if (!image.is_valid() || image.width() < 1 || image.height() < 1) {
            scope.Fail("the PDF page cannot be rendered", Message, MessageSize);
            return nullptr;
        }
        return new QuintrelPdfImage{std::move(image)};
    } catch (const std::exception&) {
        scope.Fail("the PDF page cannot be rendered", Message, MessageSize);
        return nullptr;
    }
}

// An image's placement: Ctm maps the unit square, the image's rows top down from v = 1, to
// the page in points, y down, the page's /Rotate applied.
struct Placement {
    std::array<double, 6> Ctm{};
    int Width = 0;
    int Height = 0;
    // Only black and white, as a scanner's G4 or JBIG2 page: a frame of 1 bit a pixel
    // holds it as it is.
    bool BlackAndWhite = false;

    // Pixels per inch along the image's own rows and columns, the larger.
    double Resolution() const
    {
        const double across = std::hypot(Ctm[0], Ctm[1]) / PointsPerInch;
        const double down = std::hypot(Ctm[2], Ctm[3]) / PointsPerInch;
        return std::max(Width / across, Height / down);
    }
};

// The frame the images are drawn into: the page, Scale pixels to the point, in 8-bit grey
// or at 1 bit a pixel, 1 black.
struct Frame {
    std::uint8_t* Pixels = nullptr;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    double Scale = 1;
    int Bits = 8;

    std::int64_t RowBytes() const { return Bits == 1 ? (Width + 7) / 8 : Width; }
    std::uint8_t* Row(std::int64_t Y) const { return Pixels + Y * RowBytes(); }
};

void PutGrey(std::uint8_t* Row, std::int64_t X, int Grey) { Row[X] = static_cast<std::uint8_t>(Grey); }

void PutBlackOrWhite(std::uint8_t* Row, std::int64_t X, int Grey)
{
    const auto bit = static_cast<std::uint8_t>(0x80u >> (X & 7));
    if (Grey < 128)
        Row[X >> 3] |= bit;
    else
        Row[X >> 3] &= static_cast<std::uint8_t>(~bit);
}

// An image drawn into the frame by taking for every frame pixel the image pixel under its
// centre: at the image's own resolution and square to the page, that is every pixel as it
// is. GreyAt gives the grey of the image pixel at an index, rows top down, or -1 where the
// image leaves the frame as it is.
template <typename Grey>
void DrawInto(const Frame& Into, const Placement& Image, Grey&& GreyAt)
{
    if (Into.Bits == 1)
        DrawInto(Into, Image, GreyAt, PutBlackOrWhite);
    else
        DrawInto(Into, Image, GreyAt, PutGrey);
}

template <typename Grey, typename Put>
void DrawInto(const Frame& Into, const Placement& Image, Grey&& GreyAt, Put&& PutPixel)
{
    const auto& m = Image.Ctm;
    const double determinant = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(determinant) > 1e-12)) return;
    // Frame pixel centre to the unit square, then to image pixels.
    const double s = Into.Scale;
    const double uStep = m[3] / determinant / s, vStep = -m[1] / determinant / s;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        const double x = (m[0] * u + m[2] * v + m[4]) * s, y = (m[1] * u + m[3] * v + m[5]) * s;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const auto x0 = static_cast<std::int64_t>(std::clamp(std::floor(minX), 0.0, static_cast<double>(Into.Width)));
    const auto x1 = static_cast<std::int64_t>(std::clamp(std::ceil(maxX), 0.0, static_cast<double>(Into.Width)));
    const auto y0 = static_cast<std::int64_t>(std::clamp(std::floor(minY), 0.0, static_cast<double>(Into.Height)));
    const auto y1 = static_cast<std::int64_t>(std::clamp(std::ceil(maxY), 0.0, static_cast<double>(Into.Height)));
    // Image coordinates in fixed point, 32 bits of fraction, stepped along each row.
    constexpr double One = 4294967296.0;
    const auto columnStep = static_cast<std::int64_t>(std::llround(uStep * Image.Width * One));
    const auto lineStep = static_cast<std::int64_t>(std::llround(-vStep * Image.Height * One));
    const auto width = static_cast<std::uint64_t>(Image.Width), height = static_cast<std::uint64_t>(Image.Height);
    for (std::int64_t y = y0; y < y1; ++y) {
        const double px = (static_cast<double>(x0) + 0.5) / s - m[4], py = (static_cast<double>(y) + 0.5) / s - m[5];
        const double u = (m[3] * px - m[2] * py) / determinant, v = (m[0] * py - m[1] * px) / determinant;
        // Far outside the image: nothing of this row to draw, and no fixed point to overflow.
        if (!(std::fabs(u) < 1e6 && std::fabs(v) < 1e6)) continue;
        auto column = static_cast<std::int64_t>(std::floor(u * Image.Width * One));
        auto line = static_cast<std::int64_t>(std::floor((1 - v) * Image.Height * One));
        std::uint8_t* row = Into.Row(y);
        for (std::int64_t x = x0; x < x1; ++x, column += columnStep, line += lineStep) {
            const auto c = static_cast<std::uint64_t>(column >> 32), l = static_cast<std::uint64_t>(line >> 32);
            if (c >= width || l >= height) continue;
            const int grey = GreyAt(l * width + c);
            if (grey >= 0) PutPixel(row, x, grey);
        }
    }
}

// CCITT G4 data decoded by libtiff, which takes a fraction of the time poppler's decoder
// takes for a scanned page: the data wrapped as the one strip of a TIFF in memory.
class G4Decoder {
public:
    // Whether Coded decodes whole into Height rows of Width pixels, RowBytes apart from Out
    // on, 1 for the code's black runs.
    static bool Decode(const std::vector<std::uint8_t>& Coded, int Width, int Height, std::uint8_t* Out,
                       std::int64_t RowBytes)
    {
        G4Decoder file(Coded, Width, Height);
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        // Its messages are no one's: data it finds damaged, even only warned of, is left to
        // poppler, as any other image.
        bool said = false;
        TIFFOpenOptionsSetErrorHandlerExtR(options, Noted, &said);
        TIFFOpenOptionsSetWarningHandlerExtR(options, Noted, &said);
        TIFF* tiff = TIFFClientOpenExt("G4 image", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
        TIFFOpenOptionsFree(options);
        if (tiff == nullptr) return false;
        const tmsize_t size = static_cast<tmsize_t>(RowBytes) * Height;
        const bool whole = TIFFStripSize(tiff) == size && TIFFReadEncodedStrip(tiff, 0, Out, size) == size;
        TIFFClose(tiff);
        return whole && !said;
    }

private:
    G4Decoder(const std::vector<std::uint8_t>& Coded, int Width, int Height)
    {
        constexpr std::uint32_t Entries = 9, DataAt = 8 + 2 + Entries * 12 + 4;
        const auto put16 = [this](std::uint32_t Value) {
            bytes_.push_back(static_cast<std::uint8_t>(Value)), bytes_.push_back(static_cast<std::uint8_t>(Value >> 8));
        };
        const auto put32 = [&](std::uint32_t Value) { put16(Value & 0xFFFF), put16(Value >> 16); };
        const auto entry = [&](std::uint16_t Tag, std::uint16_t Type, std::uint32_t Value) {
            put16(Tag), put16(Type), put32(1);
            if (Type == TIFF_SHORT) put16(Value), put16(0);
            else put32(Value);
        };
        bytes_ = {'I', 'I', 42, 0};
        put32(8);
        put16(Entries);
        entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, static_cast<std::uint32_t>(Width));
        entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, static_cast<std::uint32_t>(Height));
        entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1);
        entry(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_CCITTFAX4);
        entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISWHITE);
        entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, DataAt);
        entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1);
        entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, static_cast<std::uint32_t>(Height));
        entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, static_cast<std::uint32_t>(Coded.size()));
        put32(0);
        bytes_.insert(bytes_.end(), Coded.begin(), Coded.end());
    }

    static int Noted(TIFF*, void* Said, const char*, const char*, va_list)
    {
        *static_cast<bool*>(Said) = true;
        return 1;
    }
    static tmsize_t Read(thandle_t Handle, void* Into, tmsize_t Size)
    {
        auto& file = *static_cast<G4Decoder*>(Handle);
        const std::uint64_t left = file.bytes_.size() - std::min<std::uint64_t>(file.at_, file.bytes_.size());
        const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(Size), left);
        std::copy_n(file.bytes_.data() + file.at_, count, static_cast<std::uint8_t*>(Into));
        file.at_ += count;
        return static_cast<tmsize_t>(count);
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t Handle, toff_t Offset, int Whence)
    {
        auto& file = *static_cast<G4Decoder*>(Handle);
        const toff_t base = Whence == SEEK_CUR ? file.at_ : Whence == SEEK_END ? file.bytes_.size() : 0;
        file.at_ = base + Offset;
        return file.at_;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t Handle) { return static_cast<G4Decoder*>(Handle)->bytes_.size(); }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    std::vector<std::uint8_t> bytes_;
    toff_t at_ = 0;
};

// Walks a page's content. Without a frame it only notes the images and whether anything
// else is drawn; with one it decodes each image and draws it there.
class ImagePage final : public OutputDev {
public:
    explicit ImagePage(const Frame* Into) : into_(Into) {}

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

    void startPage(int, GfxState* State, XRef*) override
    {
        pageWidth_ = State->getPageWidth();
        pageHeight_ = State->getPageHeight();
    }

    void stroke(GfxState*) override { drawn_ = true; }
    void fill(GfxState*) override { drawn_ = true; }
    void eoFill(GfxState*) override { drawn_ = true; }
    bool tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int, double,
                           double) override
    {
        drawn_ = true;
        return true;
    }
    // Mode 3 draws nothing and 7 only clips: the text layer a scanner adds for search.
    void drawChar(GfxState* State, double, double, double, double, double, double, CharCode, int, const Unicode*,
                  int) override
    {
        if (State->getRender() != 3 && State->getRender() != 7) drawn_ = true;
    }
    void setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, double*) override
    {
        drawn_ = true;
    }

    // Without a frame the images are only noted, and the base class skips the data of one
    // written into the content itself.
    void drawImageMask(GfxState* State, Object* Ref, Stream* Str, int Width, int Height, bool Invert,
                       bool Interpolate, bool Inline) override
    {
        GfxGray fill = 0;
        State->getFillColorSpace()->getGray(State->getFillColor(), &fill);
        const int ink = colToByte(fill);
        const Placement placed = Place(State, Width, Height, ink == 0);
        if (into_ == nullptr) return OutputDev::drawImageMask(State, Ref, Str, Width, Height, Invert, Interpolate, Inline);
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 255);
        if (!Decode(Str, Width, Height, 1, 1, samples.data(), Width)) return;
        // A sample of 0 paints, unless /Decode [1 0] turns that round.
        DrawInto(*into_, placed, [&](std::size_t At) { return (samples[At] != 0) == Invert ? ink : -1; });
    }

    void drawImage(GfxState* State, Object* Ref, Stream* Str, int Width, int Height, GfxImageColorMap* Colours,
                   bool Interpolate, const int* MaskColours, bool Inline) override
    {
        if (into_ == nullptr) {
            Place(State, Width, Height, BlackAndWhite(Colours));
            return OutputDev::drawImage(State, Ref, Str, Width, Height, Colours, Interpolate, MaskColours, Inline);
        }
        DrawImage(State, Str, Width, Height, Colours);
    }
    // Masks say what shows through, not what the scan holds: the image is read whole.
    void drawMaskedImage(GfxState* State, Object*, Stream* Str, int Width, int Height, GfxImageColorMap* Colours,
                         bool, Stream*, int, int, bool, bool) override
    {
        DrawImage(State, Str, Width, Height, Colours);
    }
    void drawSoftMaskedImage(GfxState* State, Object*, Stream* Str, int Width, int Height,
                             GfxImageColorMap* Colours, bool, Stream*, int, int, GfxImageColorMap*, bool) override
    {
        DrawImage(State, Str, Width, Height, Colours);
    }

    // Whether the page drew anything but images, or an image that could not be decoded.
    bool Drawn() const { return drawn_; }
    bool Failed() const { return failed_; }
    const std::vector<Placement>& Images() const { return images_; }
    double PageWidth() const { return pageWidth_; }
    double PageHeight() const { return pageHeight_; }

private:
    Placement Place(GfxState* State, int Width, int Height, bool BlackAndWhite)
    {
        Placement placed;
        std::copy_n(State->getCTM(), 6, placed.Ctm.begin());
        placed.Width = Width;
        placed.Height = Height;
        placed.BlackAndWhite = BlackAndWhite;
        images_.push_back(placed);
        return placed;
    }

    // The grey of each sample of a one-component image of at most 8 bits.
    static std::array<std::uint8_t, 256> GreyTable(GfxImageColorMap* Colours)
    {
        std::array<std::uint8_t, 256> table{};
        for (int v = 0; v < (1 << Colours->getBits()); ++v) {
            const auto sample = static_cast<unsigned char>(v);
            GfxGray grey = 0;
            Colours->getGray(&sample, &grey);
            table[static_cast<std::size_t>(v)] = colToByte(grey);
        }
        return table;
    }

    static bool BlackAndWhite(GfxImageColorMap* Colours)
    {
        if (Colours->getNumPixelComps() != 1 || Colours->getBits() != 1) return false;
        const std::array<std::uint8_t, 256> grey = GreyTable(Colours);
        return (grey[0] == 0 && grey[1] == 255) || (grey[0] == 255 && grey[1] == 0);
    }

    void DrawImage(GfxState* State, Stream* Str, int Width, int Height, GfxImageColorMap* Colours)
    {
        const Placement placed = Place(State, Width, Height, BlackAndWhite(Colours));
        if (into_ == nullptr) return;  // masked images are never written into the content
        const int components = Colours->getNumPixelComps(), bits = Colours->getBits();
        // A scan laid over the whole page pixel for pixel, as img2pdf places it, is decoded
        // straight into the frame: a black and white one row by row as its bits are.
        if (FillsTheFrame(placed)) {
            if (into_->Bits != 1)
                Decode(Str, Width, Height, components, bits, into_->Pixels, into_->Width, Colours);
            else if (!DecodedG4(Str, Width, Height, Colours))
                CopyBits(Str, Height, GreyTable(Colours)[0] == 0);
            return;
        }
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 255);
        if (!Decode(Str, Width, Height, components, bits, grey.data(), Width, Colours)) return;
        DrawInto(*into_, placed, [&](std::size_t At) { return int{grey[At]}; });
    }

    // A CCITT image's parameters, as its stream's dictionary gives them: those of its last
    // filter, the CCITT one, when it has several.
    struct FaxParameters {
        int K = 0;
        bool EncodedByteAlign = false;
        int Columns = 1728;
        bool BlackIs1 = false;
    };

    static FaxParameters FaxParametersOf(Stream* Str)
    {
        FaxParameters fax;
        Dict* dict = Str->getDict();
        if (dict == nullptr) return fax;
        Object given = dict->lookup("DecodeParms");
        if (given.isNull()) given = dict->lookup("DP");
        if (given.isArray() && given.arrayGetLength() > 0) {
            Object last = given.arrayGet(given.arrayGetLength() - 1);
            given = std::move(last);
        }
        if (!given.isDict()) return fax;
        if (const Object k = given.dictLookup("K"); k.isInt()) fax.K = k.getInt();
        if (const Object align = given.dictLookup("EncodedByteAlign"); align.isBool())
            fax.EncodedByteAlign = align.getBool();
        if (const Object columns = given.dictLookup("Columns"); columns.isInt()) fax.Columns = columns.getInt();
        if (const Object black = given.dictLookup("BlackIs1"); black.isBool()) fax.BlackIs1 = black.getBool();
        return fax;
    }

    // A G4 image's rows decoded by libtiff into the 1-bit frame; false for any other image,
    // or one libtiff cannot decode whole, left to poppler.
    bool DecodedG4(Stream* Str, int Width, int Height, GfxImageColorMap* Colours)
    {
        if (Str->getKind() != strCCITTFax) return false;
        const FaxParameters fax = FaxParametersOf(Str);
        Stream* coded = Str->getNextStream();
        if (fax.K >= 0 || fax.EncodedByteAlign || fax.Columns != Width || coded == nullptr) return false;
        // A G4 page takes a fraction of its pixels' bytes; more than them is no scan's.
        const std::int64_t rowBytes = into_->RowBytes(), most = rowBytes * Height + 4096;
        std::vector<std::uint8_t> bytes;
        coded->reset();
        std::vector<std::uint8_t> chunk(65536);
        for (int got = 0; (got = coded->doGetChars(static_cast<int>(chunk.size()), chunk.data())) > 0;) {
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            if (static_cast<std::int64_t>(bytes.size()) > most) break;
        }
        coded->close();
        if (static_cast<std::int64_t>(bytes.size()) > most || !G4Decoder::Decode(bytes, Width, Height, into_->Pixels, rowBytes))
            return false;
        // libtiff gives 1 for black runs; the image's sample for them is 1 or 0 by /BlackIs1,
        // and its grey by /Decode.
        const std::uint8_t blackRunSample = fax.BlackIs1 ? 1 : 0;
        if (GreyTable(Colours)[blackRunSample] != 0)
            for (std::int64_t at = 0; at < rowBytes * Height; ++at) into_->Pixels[at] = static_cast<std::uint8_t>(~into_->Pixels[at]);
        return true;
    }

    // A black and white image's rows into the 1-bit frame, inverted where 0 is black.
    void CopyBits(Stream* Str, int Height, bool ZeroIsBlack)
    {
        const std::int64_t rowBytes = into_->RowBytes();
        Str->reset();
        for (int y = 0; y < Height; ++y) {
            std::uint8_t* row = into_->Row(y);
            if (Str->doGetChars(static_cast<int>(rowBytes), row) != rowBytes) {
                Str->close();
                failed_ = true;
                return;
            }
            if (ZeroIsBlack)
                for (std::int64_t x = 0; x < rowBytes; ++x) row[x] = static_cast<std::uint8_t>(~row[x]);
        }
        Str->close();
    }

    bool FillsTheFrame(const Placement& Placed) const
    {
        const auto& m = Placed.Ctm;
        const double s = into_->Scale;
        const auto near = [](double A, double B) { return std::fabs(A - B) < 0.25; };
        return Placed.Width == into_->Width && Placed.Height == into_->Height && m[1] == 0 && m[2] == 0 &&
               near(m[0] * s, static_cast<double>(into_->Width)) && near(m[3] * s, -static_cast<double>(into_->Height)) &&
               near(m[4] * s, 0) && near(m[5] * s, static_cast<double>(into_->Height));
    }

    // The image's rows, Stride bytes apart from Out on, one byte a pixel: grey through
    // Colours when given, the raw sample otherwise.
    bool Decode(Stream* Str, int Width, int Height, int Components, int Bits, std::uint8_t* Out, std::ptrdiff_t Stride,
                GfxImageColorMap* Colours = nullptr)
    {
        if (Width < 1 || Height < 1 || Components < 1 || Components > gfxColorMaxComps || Bits < 1 || Bits > 16) {
            failed_ = true;
            return false;
        }
        // One component of at most 8 bits: a table of every sample's grey.
        const bool tabled = Colours != nullptr && Components == 1 && Bits <= 8;
        const std::array<std::uint8_t, 256> table = tabled ? GreyTable(Colours) : std::array<std::uint8_t, 256>{};
        ImageStream rows(Str, Width, Components, Bits);
        rows.reset();
        for (int y = 0; y < Height; ++y) {
            const unsigned char* line = rows.getLine();
            // No row: poppler could not hold one, and the image would be left out.
            if (line == nullptr) {
                rows.close();
                failed_ = true;
                return false;
            }
            std::uint8_t* out = Out + y * Stride;
            if (Colours == nullptr)
                std::copy_n(line, Width, out);
            else if (tabled)
                for (int x = 0; x < Width; ++x) out[x] = table[line[x]];
            else
                for (int x = 0; x < Width; ++x) {
                    GfxGray grey = 0;
                    Colours->getGray(line + static_cast<std::ptrdiff_t>(x) * Components, &grey);
                    out[x] = colToByte(grey);
                }
        }
        rows.close();
        return true;
    }

    const Frame* into_;
    std::vector<Placement> images_;
    double pageWidth_ = 0;
    double pageHeight_ = 0;
    bool drawn_ = false;
    bool failed_ = false;
};

// Ends the walk of a page's content at its first stroke or visible glyph.
bool StopOnDrawing(void* Page) { return static_cast<const ImagePage*>(Page)->Drawn(); }

void Walk(const QuintrelPdfDocument* Document, std::int32_t Index, ImagePage& Page)
{
    Document->Core->displayPage(&Page, Index + 1, PointsPerInch, PointsPerInch, 0, false, true, false, StopOnDrawing,
                                &Page);
}

int ImageFrame(const QuintrelPdfDocument* Document, std::int32_t Index, std::int64_t* Width, std::int64_t* Height,
               std::int32_t* Dpi, std::int32_t* Bits, std::int64_t* ImageBytes, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    if (Document->Core == nullptr || Index < 0 || Index >= Document->Core->getNumPages()) return 0;
    ImagePage page(nullptr);
    Walk(Document, Index, page);
    if (page.Drawn() || page.Images().empty()) return 0;
    double dpi = 0;
    std::int64_t largest = 0;
    bool blackAndWhite = true;
    for (const Placement& image : page.Images()) {
        dpi = std::max(dpi, image.Resolution());
        largest = std::max(largest, std::int64_t{image.Width} * image.Height);
        blackAndWhite = blackAndWhite && image.BlackAndWhite;
    }
    // An image placed with no extent, or finer than any scanner, is left to the renderer.
    if (!(dpi >= 1 && dpi <= 1e5)) return 0;
    *Dpi = static_cast<std::int32_t>(std::lround(dpi));
    *Width = std::max<std::int64_t>(1, std::llround(page.PageWidth() * *Dpi / PointsPerInch));
    *Height = std::max<std::int64_t>(1, std::llround(page.PageHeight() * *Dpi / PointsPerInch));
    *Bits = blackAndWhite ? 1 : 8;
    *ImageBytes = largest;
    static_cast<void>(Message), static_cast<void>(MessageSize);
    return 1;
}

int DrawImages(const QuintrelPdfDocument* Document, std::int32_t Index, std::int32_t Dpi, std::int32_t Bits,
               std::uint8_t* Pixels, std::int64_t Width, std::int64_t Height, char* Message, std::size_t MessageSize)
{
    const MessageScope scope;
    const Frame frame{Pixels, Width, Height, Dpi / PointsPerInch, Bits == 1 ? 1 : 8};
    std::fill_n(Pixels, frame.RowBytes() * Height, static_cast<std::uint8_t>(frame.Bits == 1 ? 0 : 255));
    ImagePage page(&frame);
    Walk(Document, Index, page);
    if (page.Failed() || page.Drawn()) {
        scope.Fail("an image of the PDF page cannot be decoded", Message, MessageSize);
        return 0;
    }
    return 1;
}

void ImageLayout(const QuintrelPdfImage* Image, const std::uint8_t** Data, std::int32_t* Width, std::int32_t* Height,
                 std::ptrdiff_t* Stride)
{
    *Data = reinterpret_cast<const std::uint8_t*>(Image->Image.const_data());
    *Width = Image->Image.width();
    *Height = Image->Image.height();
    *Stride = Image->Image.bytes_per_row();
}

void FreeImage(QuintrelPdfImage* Image) { delete Image; }

const QuintrelPdfModule Module = {QUINTREL_PDF_MODULE_VERSION, OpenFile, OpenBytes, Close, PageCount, PageSize,
                                  Render, ImageFrame, DrawImages, ImageLayout, FreeImage};

// poppler-cpp sets up its process-wide state (font lists, encodings) when a first
// document opens and tears it down when the last one closes: about 8 ms for every file
// of a batch. A document of no pages kept open for the life of the process keeps it up.
constexpr char EmptyPdf[] = "%PDF-1.0\n"
                            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                            "trailer << /Root 1 0 R >>\n"
                            "%%EOF\n";

} // namespace

extern "C" __attribute__((visibility("default"))) const QuintrelPdfModule* quintrel_pdf_module(void)
{
    // Once, before any document: poppler's callback is the whole process's.
    static const poppler::document* const keptOpen = [] {
        poppler::set_debug_error_function(OnPopplerMessage, nullptr);
        return poppler::document::load_from_raw_data(EmptyPdf, sizeof EmptyPdf - 1);
    }();
    static_cast<void>(keptOpen);
    return &Module;
}
