#pragma once

#include <cstddef>
#include <cstdint>

namespace quintrel {

// How the pixels of a row lie in memory.
enum class PixelFormat : std::uint8_t {
    Mono1,   // 1 bit per pixel, the leftmost pixel in the most significant bit
    Grey8,   // 1 byte per pixel, 0 black .. 255 white
    RGB24,   // red, green, blue
    BGR24,   // blue, green, red
    RGBA32,  // red, green, blue, alpha (alpha is not looked at)
    BGRA32,  // blue, green, red, alpha
};

// Bits per pixel of a format.
constexpr std::int32_t BitsPerPixel(PixelFormat Format)
{
    switch (Format) {
    case PixelFormat::Mono1: return 1;
    case PixelFormat::Grey8: return 8;
    case PixelFormat::RGB24:
    case PixelFormat::BGR24: return 24;
    case PixelFormat::RGBA32:
    case PixelFormat::BGRA32: return 32;
    }
    return 0;
}

// A picture held by the caller: the view neither owns nor copies its pixels, which must
// stay in place while a read uses the view. Row 0 is the top row; Data points at its
// first byte and Stride bytes lead from one row to the next. A negative Stride walks
// memory backwards, as rows stored bottom row first (BMP) are read top row first.
// The constructor refuses, with quintrel::Error, a view that cannot be right: no data,
// a width or height below 1, a stride shorter than a row, or a size that overflows.
class ImageView {
public:
    // BarBit says, for Mono1, which bit value is the bars' colour; other formats ignore it.
    ImageView(const std::uint8_t* Data, std::int32_t Width, std::int32_t Height, std::ptrdiff_t Stride,
              PixelFormat Format, std::uint8_t BarBit = 1);

    const std::uint8_t* Data() const { return data_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::ptrdiff_t Stride() const { return stride_; }
    PixelFormat Format() const { return format_; }
    std::uint8_t BarBit() const { return barBit_; }

    // The bytes that hold one row's pixels, without any padding up to the stride.
    std::size_t RowBytes() const;
    const std::uint8_t* Row(std::int32_t Y) const { return data_ + static_cast<std::ptrdiff_t>(Y) * stride_; }

private:
    const std::uint8_t* data_;
    std::int32_t width_;
    std::int32_t height_;
    std::ptrdiff_t stride_;
    PixelFormat format_;
    std::uint8_t barBit_;
};

} // namespace quintrel
