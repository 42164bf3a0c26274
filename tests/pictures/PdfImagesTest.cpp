// PDF pages of nothing but images are read from their images, at the images' resolution,
// each compared with the same picture read as a file; pages that draw anything else, or
// every page when asked, are rendered.
#include "PictureTools.h"
#include "SymbolFiles.h"

#include "quintrel/Pictures.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel::testing {
namespace {

using Steps = std::vector<std::vector<std::string>>;

class PdfImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { symbols_ = new SymbolFiles; }
    static void TearDownTestSuite() { delete symbols_; }

    static BarMask PageBars(const std::string& Path, const PictureOptions& Options = {}, std::int32_t* Dpi = nullptr)
    {
        const Page page = PictureFile::Open(Path, Options).DecodePage(0);
        if (Dpi != nullptr) *Dpi = page.Resolution();
        return BarsOf(page.View());
    }

    static SymbolFiles* symbols_;
};

SymbolFiles* PdfImages::symbols_ = nullptr;

struct WrappedCase {
    const char* Name;
    const char* Picture;
    Steps MakePicture;  // from zint's Code 39 PNG, 300 dpi
    const char* Pdf;
    Steps MakePdf;      // from the picture
    Steps Expected;     // the picture as the PDF page should show it; the picture itself when empty
};

const std::vector<std::string> G4 = {Convert, "%in", "-monochrome", "-compress", "Group4", "%out"};

TEST_F(PdfImages, ScansWrappedByToolsReadAsThePicturesTheyHold)
{
    const WrappedCase cases[] = {
        {"G4 by img2pdf", "g4.tif", {G4}, "g4.pdf", {{"img2pdf", "-o", "%out", "%in"}}, {}},
        {"grey JPEG by img2pdf", "grey.jpg",
         {{Convert, "%in", "-colorspace", "Gray", "-quality", "80", "-units", "PixelsPerInch", "-density", "300",
           "%out"}},
         "jpeg.pdf", {{"img2pdf", "-o", "%out", "%in"}}, {}},
        // img2pdf keeps a PNG's rows as they are: Flate with PNG predictors.
        {"grey PNG by img2pdf", "grey.png", {{Convert, "%in", "-colorspace", "Gray", "%out"}}, "flate.pdf",
         {{"img2pdf", "-o", "%out", "%in"}}, {}},
        {"palette PNG by img2pdf", "palette.png", {{Convert, "%in", "-type", "Palette", "PNG8:%out"}}, "indexed.pdf",
         {{"img2pdf", "-o", "%out", "%in"}}, {}},
        {"page turned by /Rotate", "turn.tif", {G4}, "turned.pdf", {{"img2pdf", "--rotation=90", "-o", "%out", "%in"}},
         {{Convert, "%in", "-rotate", "90", "%out"}}},
        // ImageMagick writes Adobe's inverted inks, and img2pdf a /Decode that turns them back.
        {"CMYK JPEG by img2pdf", "cmyk.jpg",
         {{Convert, "%in", "-colorspace", "CMYK", "-quality", "90", "-units", "PixelsPerInch", "-density", "300",
           "%out"}},
         "cmyk.pdf", {{"img2pdf", "-o", "%out", "%in"}}, {}},
        {"locked by an owner password only", "locked.tif", {G4}, "locked.pdf",
         {{"img2pdf", "-o", "%mid", "%in"}, {"qpdf", "--encrypt", "", "owner", "256", "--", "%mid", "%out"}}, {}},
    };
    for (const WrappedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string picture = symbols_->Make(symbols_->Code39(), c.Picture, c.MakePicture);
        const std::string pdf = symbols_->Make(picture, c.Pdf, c.MakePdf);
        const std::string expected =
            c.Expected.empty() ? picture : symbols_->Make(picture, std::string("expected-") + c.Pdf + ".png", c.Expected);
        std::int32_t dpi = 0;
        const BarMask fromPdf = PageBars(pdf, {}, &dpi);
        EXPECT_EQ(dpi, 300);
        EXPECT_GT(fromPdf.BarCount(), 0u);
        EXPECT_EQ(fromPdf.Differences(PageBars(expected)), 0u);
    }
}

// The bars as an uncompressed 8-bit grey image.
std::string GreySamples(const BarMask& Bars)
{
    std::string samples;
    for (const std::uint8_t bar : Bars.Bars) samples += static_cast<char>(bar != 0 ? 0 : 255);
    return samples;
}

// An image XObject: the entries of its dictionary past /Subtype, its stream's bytes, and
// the matrix it is drawn through.
struct PlacedImage {
    std::string Dictionary;
    std::string Data;
    std::string Placement;
};

// A page of Width x Height points showing Images in turn, after Extra, more content.
std::vector<std::uint8_t> PdfOfImages(double Width, double Height, const std::vector<PlacedImage>& Images,
                                      const std::string& Extra = "")
{
    std::string names, content = Extra;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
    for (std::size_t i = 0; i < Images.size(); ++i) {
        names += " /Im" + std::to_string(i) + " " + std::to_string(6 + i) + " 0 R";
        content += " q " + Images[i].Placement + " cm /Im" + std::to_string(i) + " Do Q";
    }
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(Width) + " " +
                      std::to_string(Height) + "] /Resources << /XObject <<" + names +
                      " >> /Font << /F 5 0 R >> >> /Contents 4 0 R >>");
    objects.push_back(PdfStream("", content));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const PlacedImage& image : Images)
        objects.push_back(PdfStream("/Type /XObject /Subtype /Image " + image.Dictionary, image.Data));
    return PdfOfObjects(objects);
}

std::string GreyImage(std::int32_t Width, std::int32_t Height)
{
    return "/Width " + std::to_string(Width) + " /Height " + std::to_string(Height) +
           " /ColorSpace /DeviceGray /BitsPerComponent 8";
}

// A page of Width x Height points showing the bars as one grey image through the matrix
// Placement, after Extra, more content.
std::vector<std::uint8_t> PdfOfImage(const BarMask& Bars, double Width, double Height, const std::string& Placement,
                                     const std::string& Extra = "")
{
    return PdfOfImages(Width, Height, {{GreyImage(Bars.Width, Bars.Height), GreySamples(Bars), Placement}}, Extra);
}

// The bars turned a quarter counter-clockwise.
BarMask TurnedLeft(const BarMask& Bars)
{
    BarMask turned{Bars.Height, Bars.Width, std::vector<std::uint8_t>(Bars.Bars.size())};
    for (std::int32_t y = 0; y < Bars.Height; ++y)
        for (std::int32_t x = 0; x < Bars.Width; ++x)
            turned.Bars[static_cast<std::size_t>(Bars.Width - 1 - x) * static_cast<std::size_t>(turned.Width) +
                        static_cast<std::size_t>(y)] = Bars.Bar(x, y) ? 1 : 0;
    return turned;
}

TEST_F(PdfImages, ATurnedAndScaledPlacementGivesTheFrameAtTheImagesResolution)
{
    const BarMask bars = PageBars(symbols_->Code39());
    // At 600 dpi, turned a quarter to the left: the page is the image's height wide.
    const double width = bars.Height * 72.0 / 600, height = bars.Width * 72.0 / 600;
    const std::string turned = "0 " + std::to_string(height) + " " + std::to_string(-width) + " 0 " +
                               std::to_string(width) + " 0";
    const std::string path = symbols_->Dir() / "placed.pdf";
    WriteBytes(path, PdfOfImage(bars, width, height, turned));
    std::int32_t dpi = 0;
    EXPECT_EQ(PageBars(path, {}, &dpi).Differences(TurnedLeft(bars)), 0u);
    EXPECT_EQ(dpi, 600);
}

TEST_F(PdfImages, OnlyPagesOfNothingButImagesSkipTheRenderer)
{
    const BarMask bars = PageBars(symbols_->Code39());
    const double width = bars.Width * 72.0 / 600, height = bars.Height * 72.0 / 600;
    const std::string plain = std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0";
    PictureOptions options;
    options.PdfDpi = 150;
    PictureOptions rendered = options;
    rendered.PdfRender = true;
    const struct {
        const char* Name;
        std::string Text;
        PictureOptions Options;
        std::int32_t Dpi;
    } cases[] = {
        {"image alone", "", options, 600},
        {"with text a scanner's OCR hides", "BT 3 Tr /F 4 Tf 1 1 Td (AB12) Tj ET", options, 600},
        {"with visible text", "BT /F 4 Tf 1 1 Td (AB12) Tj ET", options, 150},
        {"with a stroke", "0 0 m 5 5 l S", options, 150},
        {"rendered when asked", "", rendered, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = symbols_->Dir() / "mixed.pdf";
        WriteBytes(path, PdfOfImage(bars, width, height, plain, c.Text));
        std::int32_t dpi = 0;
        const BarMask page = PageBars(path, c.Options, &dpi);
        EXPECT_EQ(dpi, c.Dpi);
        if (c.Dpi == 600) EXPECT_EQ(page.Differences(bars), 0u);
    }
}

std::string BigEndian32(std::uint32_t Value)
{
    return {static_cast<char>(Value >> 24), static_cast<char>(Value >> 16), static_cast<char>(Value >> 8),
            static_cast<char>(Value)};
}

// A JBIG2 stream of one page holding one generic region coded in MMR, which is CCITT G4
// data: the page's information, the region, the page's end.
std::string Jbig2OfG4(std::int32_t Width, std::int32_t Height, const std::string& Coded)
{
    const auto segment = [](std::uint32_t Number, char Type, const std::string& Data) {
        // No segments referred to; of page 1.
        return BigEndian32(Number) + Type + '\0' + '\1' + BigEndian32(static_cast<std::uint32_t>(Data.size())) + Data;
    };
    const std::string size = BigEndian32(static_cast<std::uint32_t>(Width)) + BigEndian32(static_cast<std::uint32_t>(Height));
    const std::string pageInformation = size + BigEndian32(0) + BigEndian32(0) + std::string(3, '\0');
    // At 0, 0, combined by OR; its flags: MMR.
    const std::string region = size + BigEndian32(0) + BigEndian32(0) + '\0' + '\1' + Coded;
    return segment(0, 48, pageInformation) + segment(1, 38, region) + segment(2, 49, "");
}

// The bars as a 1-bit image mask: 0 paints.
std::string MaskSamples(const BarMask& Bars)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(Bars.Width) + 7) / 8;
    std::string samples(rowBytes * static_cast<std::size_t>(Bars.Height), '\xff');
    for (std::int32_t y = 0; y < Bars.Height; ++y)
        for (std::int32_t x = 0; x < Bars.Width; ++x)
            if (Bars.Bar(x, y)) samples[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] &= static_cast<char>(~(0x80 >> (x % 8)));
    return samples;
}

std::string FileText(const std::string& Path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(Path);
    return {bytes.begin(), bytes.end()};
}

// Each image written by this test into a page of its own at 300 dpi, against the picture
// it was made from read as a file.
TEST_F(PdfImages, EachKindOfImageReadsAsThePictureItWasMadeFrom)
{
    const BarMask bars = PageBars(symbols_->Code39());
    const std::int32_t w = bars.Width, h = bars.Height;
    const double width = w * 72.0 / 300, height = h * 72.0 / 300;
    const std::string whole = std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0";
    const std::string size = "/Width " + std::to_string(w) + " /Height " + std::to_string(h);
    const std::string g4 = FileText(symbols_->Make(symbols_->Code39(), "raw.g4", {{Convert, "%in", "-monochrome", "GROUP4:%out"}}));
    const std::string g3 = FileText(symbols_->Make(symbols_->Code39(), "raw.g3", {{Convert, "%in", "-monochrome", "FAX:%out"}}));
    // The top rows and the rest as two images, one above the other.
    const std::int32_t top = h / 3;
    const BarMask upper{w, top, {bars.Bars.begin(), bars.Bars.begin() + std::ptrdiff_t{top} * w}};
    const BarMask lower{w, h - top, {bars.Bars.begin() + std::ptrdiff_t{top} * w, bars.Bars.end()}};
    const double upperHeight = top * 72.0 / 300, lowerHeight = height - upperHeight;
    const struct {
        const char* Name;
        std::vector<PlacedImage> Images;
        std::string Extra;
        PixelFormat Format;
        bool Rendered = false;  // which may move an edge by a pixel
    } cases[] = {
        {"JBIG2 generic region in MMR",
         {{size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode", Jbig2OfG4(w, h, g4), whole}},
         "", PixelFormat::Mono1},
        // Black runs as samples of 1, which /Decode makes black again.
        {"CCITT G4 with /BlackIs1 and /Decode [1 0]",
         {{size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] /Filter /CCITTFaxDecode /DecodeParms << "
                  "/K -1 /BlackIs1 true /Columns " + std::to_string(w) + " /Rows " + std::to_string(h) + " >>",
           g4, whole}},
         "", PixelFormat::Mono1},
        {"CCITT G3",
         {{size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K 0 /Columns " +
               std::to_string(w) + " /Rows " + std::to_string(h) + " >>",
           g3, whole}},
         "", PixelFormat::Mono1},
        {"image mask", {{size + " /ImageMask true /BitsPerComponent 1", MaskSamples(bars), whole}}, "0 g",
         PixelFormat::Mono1},
        {"strips of several images",
         {{GreyImage(w, top), GreySamples(upper),
           std::to_string(width) + " 0 0 " + std::to_string(upperHeight) + " 0 " + std::to_string(lowerHeight)},
          {GreyImage(w, h - top), GreySamples(lower), std::to_string(width) + " 0 0 " + std::to_string(lowerHeight) + " 0 0"}},
         "", PixelFormat::Grey8},
        // White text, hidden under the image, is still text to render.
        {"text and an image, rendered", {{GreyImage(w, h), GreySamples(bars), whole}}, "1 g BT /F 4 Tf 1 1 Td (AB12) Tj ET",
         PixelFormat::Grey8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = symbols_->Dir() / "kind.pdf";
        WriteBytes(path, PdfOfImages(width, height, c.Images, c.Extra));
        PictureOptions options;
        options.PdfDpi = 300;
        const Page page = PictureFile::Open(path, options).DecodePage(0);
        EXPECT_EQ(page.Resolution(), 300);
        EXPECT_EQ(page.View().Format(), c.Format);
        // Rendering rounds the page up to whole pixels: the picture's part of it.
        const ImageView& view = page.View();
        ASSERT_GE(view.Width(), w);
        ASSERT_GE(view.Height(), h);
        const BarMask read = BarsOf(ImageView(view.Data(), w, h, view.Stride(), view.Format(), view.BarBit()));
        EXPECT_EQ(c.Rendered ? read.DifferencesAwayFromEdges(bars) : read.Differences(bars), 0u);
    }
}

} // namespace
} // namespace quintrel::testing
