#pragma once

#include <cstddef>
#include <cstdint>

namespace quintrel {

// The rows of a picture as the band operations read them, bit by bit: row 0 is the top
// row, Stride bytes lead from one row to the next (negative when the rows are stored
// bottom row first), and the leftmost pixel of a byte is its most significant bit.
// The rows belong to whoever made the view.
struct BitRows {
    const std::uint8_t* Top = nullptr;
    std::ptrdiff_t Stride = 0;
    std::int32_t Width = 0;     // pixels of a row
    std::int32_t Height = 0;
    std::int32_t RowBytes = 0;  // bytes that hold a row's pixels, without the padding up to Stride

    const std::uint8_t* Row(std::int32_t Y) const { return Top + static_cast<std::ptrdiff_t>(Y) * Stride; }
};

// The pixels of row Y, columns X to X + Count - 1, whose bit is 1: a byte at a time with
// edge masks. Throws Exception for a row or span outside the rows.
std::int32_t CountSpanBits(const BitRows& Rows, std::int32_t X, std::int32_t Y, std::int32_t Count);

} // namespace quintrel
