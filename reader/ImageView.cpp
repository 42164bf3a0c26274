/*
 * Checks, as a view is built, that its pixel pointer, format, size, bar bit and stride can
 * describe a picture, and throws an Error naming the bad values otherwise. The bytes a row needs
 * come from the width and the bits per pixel, and serve both the stride check and RowBytes.
 */
#include "quintrel/ImageView.h"

#include "quintrel/Error.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace quintrel {
namespace {

// Rounds the row's bits up to whole bytes: 10 pixels at 1 bit per pixel take (10 + 7) / 8 = 2
// bytes.
std::int64_t RowBytesOf(std::int64_t Width, PixelFormat Format) { return (Width * BitsPerPixel(Format) + 7) / 8; }

} // namespace

ImageView::ImageView(const std::uint8_t* Data, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
                     PixelFormat Format, std::uint8_t BarBit)
    : data_(Data), width_(Width), height_(Height), stride_(Stride), format_(Format), barBit_(BarBit)
{
    if (Data == nullptr) throw Error("the image view has no pixels (a null pointer)");
    if (BitsPerPixel(Format) == 0) throw Error("the image view's pixel format is not one the library knows");
    if (Width < 1 || Height < 1)
        throw Error("the image view is " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " pixels; both must be at least 1");
    if (Format == PixelFormat::Mono1 && BarBit > 1) throw Error("the bar bit of a 1-bit view must be 0 or 1");
    const std::int64_t rowBytes = RowBytesOf(Width, Format);
    // The magnitude of the most negative stride has no positive form: it is too large anyway.
    if (Stride == std::numeric_limits<std::ptrdiff_t>::min() || std::abs(Stride) < rowBytes)
        throw Error("the image view's stride of " + std::to_string(Stride) + " bytes is shorter than a row of " +
                    std::to_string(rowBytes) + " bytes");
    const auto magnitude = static_cast<std::uint64_t>(std::abs(Stride));
    // The stride's magnitude times Height must fit in ptrdiff_t so that the offset of any row can
    // be formed; dividing the maximum by Height tests this without the multiplication itself
    // overflowing.
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / static_cast<std::uint64_t>(Height))
        throw Error("the image view's size, " + std::to_string(Height) + " rows of " + std::to_string(Stride) +
                    " bytes, overflows");
}

std::size_t ImageView::RowBytes() const { return static_cast<std::size_t>(RowBytesOf(width_, format_)); }

} // namespace quintrel
