#pragma once

#include "quintrel/ImageView.h"
#include "quintrel/MemoryBudget.h"
#include "quintrel/ReaderOptions.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quintrel {

// A 1-bit picture made from a grey or colour one: rows it owns, bars as 1, and a Mono1
// view over them. The memory reserved for the rows is held as long as they are.
class BinarizedImage {
public:
    BinarizedImage(std::unique_ptr<std::uint8_t[]> Rows, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                   MemoryReservation Reservation);

    const ImageView& View() const { return view_; }

private:
    MemoryReservation reservation_;  // released after the rows
    std::unique_ptr<std::uint8_t[]> rows_;
    ImageView view_;
};

// The luminance of a pixel from its red, green and blue, in integer weights that sum to 256.
constexpr std::uint8_t Luminance(std::uint32_t Red, std::uint32_t Green, std::uint32_t Blue)
{
    return static_cast<std::uint8_t>((77 * Red + 150 * Green + 29 * Blue + 128) >> 8);
}

// Otsu's threshold of a grey-level histogram: the level that best parts dark from light,
// levels at or below it dark. Nothing parts a histogram of a single level: -1.
std::int32_t OtsuThreshold(const std::array<std::uint64_t, 256>& Histogram);

// Makes a Grey8, RGB24, BGR24, RGBA32 or BGRA32 picture 1-bit, colour through its
// luminance. Global: Otsu's threshold over the whole picture. Adaptive: a threshold that
// follows the local mean and contrast of a window around each pixel (Sauvola's), for
// uneven lighting, never above halfway between the window's darkest and lightest
// levels, from running column sums so that it costs a few passes. Reserves the
// output's bytes from Budget (none when null) before it allocates them. Throws
// quintrel::Error for a Mono1 picture, which has nothing to threshold.
BinarizedImage BinarizeImage(const ImageView& Image, Binarization Method, MemoryBudget* Budget);

} // namespace quintrel
