#pragma once

#include "dibunit/BitRows.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// Columns of a 1-bit picture gathered into rows of their own: row i of the strip is
// column First + i of the picture, its bit y the pixel of row y. Gathering works on
// blocks of 8 x 8 pixels, transposed as a whole, never pixel by pixel.
class ColumnStrip {
public:
    // Count columns from First on; they must lie inside the picture.
    void Gather(const BitRows& Picture, std::int32_t First, std::int32_t Count);

    // The gathered columns as rows, valid until the next Gather.
    BitRows Rows() const { return rows_; }

private:
    std::vector<std::uint8_t> bits_;  // kept from band to band
    BitRows rows_;
};

// The pixels of column X, rows FirstRow to LastRow, whose bit is 1.
std::int32_t CountColumnBits(const BitRows& Picture, std::int32_t X, std::int32_t FirstRow, std::int32_t LastRow);

// The 8 x 8 bit block whose byte 7 - r (most significant first) holds row r, its
// leftmost pixel the most significant bit, turned so that byte 7 - c holds column c,
// its top pixel the most significant bit.
inline std::uint64_t TransposeBitBlock(std::uint64_t Block)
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

} // namespace quintrel
