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

// A page of Width x Height points showing one image through the matrix Placement, after
// Extra, more content.
std::vector<std::uint8_t> PdfOfImage(const BarMask& Bars, double Width, double Height, const std::string& Placement,
                                     const std::string& Extra = "")
{
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(Width) + " " + std::to_string(Height) +
             "] /Resources << /XObject << /Im 5 0 R >> /Font << /F 6 0 R >> >> /Contents 4 0 R >>",
         PdfStream("", Extra + " q " + Placement + " cm /Im Do Q"),
         PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(Bars.Width) + " /Height " +
                       std::to_string(Bars.Height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                   GreySamples(Bars)),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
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

} // namespace
} // namespace quintrel::testing
