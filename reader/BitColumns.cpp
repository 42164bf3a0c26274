#include "BitColumns.h"

#include <algorithm>

namespace quintrel {
namespace {

// The eight pixels of Row from column X on, the first in the most significant bit;
// pixels past the row's bytes read as 0.
std::uint8_t EightPixels(const std::uint8_t* Row, std::int32_t RowBytes, std::int32_t X)
{
    const std::int32_t byte = X / 8;
    const int shift = X % 8;
    const unsigned high = Row[byte];
    const unsigned low = shift != 0 && byte + 1 < RowBytes ? Row[byte + 1] : 0u;
    return static_cast<std::uint8_t>((high << shift | low >> (8 - shift)) & 0xFF);
}

} // namespace

std::uint64_t TransposeBitBlock(std::uint64_t Block)
{
    // Three rounds of swapping sub-blocks across the diagonal: bits, pairs, nibbles.
    std::uint64_t t = (Block ^ (Block >> 7)) & 0x00AA00AA00AA00AAull;
    Block ^= t ^ (t << 7);
    t = (Block ^ (Block >> 14)) & 0x0000CCCC0000CCCCull;
    Block ^= t ^ (t << 14);
    t = (Block ^ (Block >> 28)) & 0x00000000F0F0F0F0ull;
    Block ^= t ^ (t << 28);
    return Block;
}

void ColumnStrip::Gather(const BitRows& Picture, std::int32_t First, std::int32_t Count)
{
    const std::int32_t stripRowBytes = (Picture.Height + 7) / 8;
    bits_.assign(static_cast<std::size_t>(stripRowBytes) * static_cast<std::size_t>(Count), 0);
    rows_ = {bits_.data(), stripRowBytes, Picture.Height, Count, stripRowBytes};

    for (std::int32_t y0 = 0; y0 < Picture.Height; y0 += 8) {
        const std::int32_t rows = std::min(8, Picture.Height - y0);
        for (std::int32_t c0 = 0; c0 < Count; c0 += 8) {
            std::uint64_t block = 0;
            for (std::int32_t r = 0; r < rows; ++r)
                block |= std::uint64_t{EightPixels(Picture.Row(y0 + r), Picture.RowBytes, First + c0)} << (56 - 8 * r);
            block = TransposeBitBlock(block);
            const std::int32_t columns = std::min(8, Count - c0);
            for (std::int32_t c = 0; c < columns; ++c)
                bits_[static_cast<std::size_t>(c0 + c) * static_cast<std::size_t>(stripRowBytes) +
                      static_cast<std::size_t>(y0 / 8)] = static_cast<std::uint8_t>(block >> (56 - 8 * c));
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
