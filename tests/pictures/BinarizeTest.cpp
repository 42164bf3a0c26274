// Grey and colour pictures made 1-bit: Otsu's threshold over the page, a threshold that
// follows uneven lighting, every pixel format, the budget.
#include "PictureTools.h"

#include "quintrel/Error.h"
#include "reader/Binarize.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quintrel::testing {
namespace {

// Bars one to four pixels wide on paper, in grey levels: the level of a pixel is
// Light(x) for paper and Dark(x) for bars, so that the lighting can change across the page.
struct GreyPage {
    std::int32_t Width = 240;
    std::int32_t Height = 40;
    BarMask Truth;
    std::vector<std::uint8_t> Levels;

    template <typename Light, typename Dark> GreyPage(Light PaperAt, Dark BarAt)
    {
        Truth = {Width, Height, {}};
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < Width; ++x) {
                const bool bar = x >= 20 && x < Width - 20 && (x / 3 + x / 7) % 2 == 0;
                Truth.Bars.push_back(bar ? 1 : 0);
                Levels.push_back(static_cast<std::uint8_t>(bar ? BarAt(x) : PaperAt(x)));
            }
    }

    ImageView Grey() const { return ImageView(Levels.data(), Width, Height, Width, PixelFormat::Grey8); }
};

// The same pixels in every format the reader takes, channels in the format's order.
std::vector<std::uint8_t> InFormat(const GreyPage& Page, PixelFormat Format)
{
    const std::int32_t channels = BitsPerPixel(Format) / 8;
    std::vector<std::uint8_t> out;
    for (const std::uint8_t level : Page.Levels)
        for (std::int32_t c = 0; c < channels; ++c) out.push_back(c == 3 ? 0 : level);
    return out;
}

TEST(Binarize, OtsuPartsTwoLevelsBetweenThem)
{
    std::array<std::uint64_t, 256> histogram{};
    histogram[40] = 300;
    histogram[200] = 700;
    const std::int32_t threshold = OtsuThreshold(histogram);
    EXPECT_GE(threshold, 40);
    EXPECT_LT(threshold, 200);
    histogram = {};
    histogram[128] = 1000;
    EXPECT_EQ(OtsuThreshold(histogram), -1);
}

TEST(Binarize, EveryFormatGivesTheSameBars)
{
    const GreyPage page([](std::int32_t) { return 210; }, [](std::int32_t) { return 50; });
    for (const PixelFormat format :
         {PixelFormat::Grey8, PixelFormat::RGB24, PixelFormat::BGR24, PixelFormat::RGBA32, PixelFormat::BGRA32}) {
        const std::vector<std::uint8_t> pixels = InFormat(page, format);
        const std::ptrdiff_t stride = std::ptrdiff_t{page.Width} * BitsPerPixel(format) / 8;
        for (const Binarization method : {Binarization::Global, Binarization::Adaptive}) {
            const ImageView view(pixels.data(), page.Width, page.Height, stride, format);
            EXPECT_EQ(BarsOf(BinarizeImage(view, method, nullptr).View()).Differences(page.Truth), 0u)
                << static_cast<int>(format) << " " << static_cast<int>(method);
            // Stored bottom row first and read through a negative stride.
            const ImageView upward(pixels.data() + (page.Height - 1) * stride, page.Width, page.Height, -stride, format);
            BarMask flipped = BarsOf(BinarizeImage(upward, method, nullptr).View());
            for (std::int32_t y = 0; y < page.Height / 2; ++y)
                std::swap_ranges(flipped.Bars.begin() + y * page.Width, flipped.Bars.begin() + (y + 1) * page.Width,
                                 flipped.Bars.end() - (y + 1) * page.Width);
            EXPECT_EQ(flipped.Differences(page.Truth), 0u);
        }
    }
}

// Colour through its luminance: a red bar on white paper is dark, a yellow one hardly.
TEST(Binarize, ColourGoesThroughLuminance)
{
    EXPECT_EQ(Luminance(255, 255, 255), 255);
    EXPECT_EQ(Luminance(0, 0, 0), 0);
    EXPECT_LT(Luminance(200, 0, 0), 80);
    EXPECT_GT(Luminance(255, 255, 0), 220);
}

// Paper from 250 on the left to 90 on the right, bars 70 levels darker than the paper
// around them: no one threshold parts them, a local one does.
TEST(Binarize, AdaptiveFollowsUnevenLighting)
{
    const auto paper = [](std::int32_t X) { return 250 - 160 * X / 239; };
    const GreyPage page(paper, [&](std::int32_t X) { return paper(X) - 70; });
    const std::size_t global = BarsOf(BinarizeImage(page.Grey(), Binarization::Global, nullptr).View()).Differences(page.Truth);
    const std::size_t adaptive =
        BarsOf(BinarizeImage(page.Grey(), Binarization::Adaptive, nullptr).View()).Differences(page.Truth);
    EXPECT_GT(global, page.Truth.Bars.size() / 20);
    EXPECT_EQ(adaptive, 0u);
}

// Plain paper with noise stays white under the local threshold.
TEST(Binarize, AdaptiveLeavesNoisyPaperWhite)
{
    std::vector<std::uint8_t> levels(200 * 100);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(220 + (i * 7919 % 23) - 11);
    const ImageView view(levels.data(), 200, 100, 200, PixelFormat::Grey8);
    EXPECT_EQ(BarsOf(BinarizeImage(view, Binarization::Adaptive, nullptr).View()).BarCount(), 0u);
}

TEST(Binarize, ReservesTheOutputAndRefusesOneBit)
{
    const GreyPage page([](std::int32_t) { return 210; }, [](std::int32_t) { return 50; });
    CountingBudget budget;
    {
        const BinarizedImage binary = BinarizeImage(page.Grey(), Binarization::Global, &budget);
        EXPECT_EQ(budget.Held(), static_cast<std::uint64_t>((page.Width + 7) / 8 * page.Height));
        EXPECT_THROW(BinarizeImage(binary.View(), Binarization::Global, nullptr), Error);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

} // namespace
} // namespace quintrel::testing
