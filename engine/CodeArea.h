#pragma once

#include "dibunit/DIB.h"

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
// How far a code reaches above and below CentreRow, by the black count of each row
// within the code's columns: the rows are followed for as long as a row still holds more
// than a third of the centre row's count. Top is the nearest row at or above CentreRow
// whose count has fallen to that (row 0 is never counted), Bottom the nearest at or below
// it, or Height.
template <typename BlackCountOfRow>
VerticalExtent WalkCodeExtent(std::int32_t CentreRow, std::int32_t Height, BlackCountOfRow&& BlackCount)
{
    const std::int32_t Threshold = BlackCount(CentreRow) / 3;
    VerticalExtent Extent{CentreRow, CentreRow};
    while (Extent.Top > 0 && BlackCount(Extent.Top) > Threshold) --Extent.Top;
    while (Extent.Bottom < Height && BlackCount(Extent.Bottom) > Threshold) ++Extent.Bottom;
    return Extent;
}

// The same over the rows of a 1-bit picture whose bars have the bit value BarBit.
VerticalExtent MeasureCodeArea(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Left, std::int32_t Right,
                               std::int32_t CentreRow);

} // namespace quintrel
