#pragma once

#include "../dibunit/DIB.h"

#include <cstdint>

namespace quintrel {

struct VerticalExtent {
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
};

// How far the bars between Left and Right (both counted, Right clipped to the picture)
// reach above and below CentreRow: Top is the nearest row at or above it whose black
// count has fallen to a third of the centre row's (row 0 is never counted), Bottom the
// nearest such row at or below it, or Height(). Needs 0 <= Left <= Right, Left < Width()
// and 0 <= CentreRow < Height().
VerticalExtent MeasureCodeArea(const TDIB& Image, std::int32_t Left, std::int32_t Right, std::int32_t CentreRow);
// The same over the rows of a 1-bit picture whose bars have the bit value BarBit.
VerticalExtent MeasureCodeArea(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Left, std::int32_t Right,
                               std::int32_t CentreRow);

} // namespace quintrel
