#include "reader/Binarize.h"

#include <gtest/gtest.h>

#include <random>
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

} // namespace
} // namespace quintrel
