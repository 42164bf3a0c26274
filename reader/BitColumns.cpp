#include "BitColumns.h"

#include <algorithm>

namespace quintrel {

void ColumnStrip::Gather(const BitRows& Picture, std::int32_t First, std::int32_t Count)
{
    const std::int32_t stripRowBytes = (Picture.Height + 7) / 8;
    bits_.resize(static_cast<std::size_t>(stripRowBytes) * static_cast<std::size_t>(Count));
    rows_ = {bits_.data(), stripRowBytes, Picture.Height, Count, stripRowBytes};

    // Eight columns at a time: the byte they start in, the shift that brings them to its
    // top and whether the next byte holds some of them (pixels past the row's bytes are 0).
    for (std::int32_t c0 = 0; c0 < Count; c0 += 8) {
        const std::int32_t byte = (First + c0) / 8;
        const int shift = (First + c0) % 8;
        const bool nextByte = shift != 0 && byte + 1 < Picture.RowBytes;
        const std::int32_t columns = std::min(8, Count - c0);
        std::uint8_t* const strip = bits_.data() + static_cast<std::size_t>(c0) * static_cast<std::size_t>(stripRowBytes);
        for (std::int32_t y0 = 0; y0 < Picture.Height; y0 += 8) {
            const std::int32_t rows = std::min(8, Picture.Height - y0);
            std::uint64_t block = 0;
            // Row by row down the picture, a stride at a time.
            const std::uint8_t* pixels = Picture.Row(y0) + byte;
            if (nextByte) {
                for (std::int32_t r = 0; r < rows; ++r, pixels += Picture.Stride)
                    block |= std::uint64_t{(pixels[0] << shift | pixels[1] >> (8 - shift)) & 0xFFu} << (56 - 8 * r);
            } else {
                for (std::int32_t r = 0; r < rows; ++r, pixels += Picture.Stride)
                    block |= std::uint64_t{(pixels[0] << shift) & 0xFFu} << (56 - 8 * r);
            }
            block = TransposeBitBlock(block);
            for (std::int32_t c = 0; c < columns; ++c)
                strip[static_cast<std::size_t>(c) * static_cast<std::size_t>(stripRowBytes) + static_cast<std::size_t>(y0 / 8)] =
                    static_cast<std::uint8_t>(block >> (56 - 8 * c));
        }
    }
}

std::int32_t CountColumnBits(const BitRows& Picture, std::int32_t X, std::int32_t FirstRow, std::int32_t LastRow)
{
    const std::int32_t byte = X / 8;
    const unsigned mask = 0x80u >> (X % 8);
    std::int32_t bits = 0;
    for (std::int32_t y = FirstRow; y <= LastRow; ++y) bits += (Picture.Row(y)[byte] & mask) != 0;
    return bits;
}

} // namespace quintrel
