#include "reader/Binarize.h"

#include "quintrel/Quintrel.h"
#include "tests/support/MonoPage.h"

#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quintrel {
namespace {

// Two grey levels in a random pattern, at widths that end inside a vector of sixteen
// levels, inside a byte and on a byte: every dark pixel becomes a bar, nothing else does,
// and the bits past the row's width stay clear.
TEST(BinarizeGlobal, EveryDarkPixelIsABarAtAnyWidth)
{
    std::mt19937 random(11);
    for (std::int32_t width = 1; width <= 70; ++width) {
        const std::int32_t height = 5;
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(width * height));
        for (std::uint8_t& level : grey) level = random() % 3 == 0 ? 40 : 200;
        const BinarizedImage mono =
            BinarizeImage(ImageView(grey.data(), width, height, width, PixelFormat::Grey8), Binarization::Global, nullptr);
        const ImageView& view = mono.View();
        ASSERT_EQ(view.BarBit(), 1);
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = view.Row(y);
            for (std::int32_t x = 0; x < 8 * static_cast<std::int32_t>(view.RowBytes()); ++x) {
                const bool bar = (row[x / 8] >> (7 - x % 8)) & 1;
                const bool dark = x < width && grey[static_cast<std::size_t>(y * width + x)] == 40;
                ASSERT_EQ(bar, dark) << "width " << width << ", pixel " << x << ", row " << y;
            }
        }
    }
}

// A grey picture from the bytes of a binary PGM.
struct GreyPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Levels;

    explicit GreyPicture(const std::vector<std::uint8_t>& Pgm)
    {
        std::istringstream in(std::string(Pgm.begin(), Pgm.end()));
        std::string magic;
        int maximum = 0;
        in >> magic >> Width >> Height >> maximum;
        in.get();
        Levels.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
        in.read(reinterpret_cast<char*>(Levels.data()), static_cast<std::streamsize>(Levels.size()));
        if (magic != "P5" || maximum != 255 || !in) throw std::runtime_error("not an 8-bit binary PGM");
    }

    ImageView View() const { return ImageView(Levels.data(), Width, Height, Width, PixelFormat::Grey8); }
};

std::vector<std::string> CodeTexts(const ImageView& Picture, Binarization Method)
{
    ReaderOptions options = ReaderOptions::Window();
    options.Types = BarcodeType::Code39;
    options.Binarize = Method;
    std::vector<std::string> texts;
    for (const Barcode& code : ReadBarcodes(Picture, options)) texts.push_back(code.Text);
    return texts;
}

struct LightingCase {
    const char* Blur;      // ImageMagick's -blur radius x sigma
    double DarkestLight;   // the light at the right edge, the left edge's being 1
    bool GlobalReads;

    friend void PrintTo(const LightingCase& Case, std::ostream* Out)
    {
        *Out << "blur " << Case.Blur << ", light down to " << Case.DarkestLight;
    }
};

class BinarizeAdaptive : public ::testing::TestWithParam<LightingCase> {};

// A Code 39 drawn by zint, blurred by ImageMagick, lit from the left: on an evenly lit
// page the adaptive threshold reads what the global one reads, blurred or not, and on
// an uneven one it still reads what the global one cannot.
TEST_P(BinarizeAdaptive, ReadsWhatTheGlobalThresholdReadsAndMoreUnderUnevenLight)
{
    const LightingCase& lighting = GetParam();
    const GreyPicture page(testing::ConvertedBmp(
        testing::ZintBmp("CODE39", "INV-2024-0042", {"--scale=1.5", "--height=40"}),
        {"-bordercolor", "white", "-border", "60", "-colorspace", "Gray", "-blur", lighting.Blur, "-depth", "8"}, "pgm"));
    GreyPicture lit = page;
    for (std::int32_t y = 0; y < lit.Height; ++y)
        for (std::int32_t x = 0; x < lit.Width; ++x) {
            std::uint8_t& level = lit.Levels[static_cast<std::size_t>(y * lit.Width + x)];
            level = static_cast<std::uint8_t>(level * (1 - (1 - lighting.DarkestLight) * x / (lit.Width - 1)));
        }
    const std::vector<std::string> read{"INV-2024-0042"};
    EXPECT_EQ(CodeTexts(lit.View(), Binarization::Adaptive), read);
    EXPECT_EQ(CodeTexts(lit.View(), Binarization::Global) == read, lighting.GlobalReads);
}

INSTANTIATE_TEST_SUITE_P(Table, BinarizeAdaptive,
                         ::testing::Values(LightingCase{"0x0.5", 1.0, true}, LightingCase{"0x1.2", 1.0, true},
                                           LightingCase{"0x1", 1.0, true}, LightingCase{"0x1.2", 0.25, false}));

} // namespace
} // namespace quintrel
