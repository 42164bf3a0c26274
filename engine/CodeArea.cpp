#include "CodeArea.h"

#include <algorithm>

namespace quintrel {

VerticalExtent MeasureCodeArea(const TDIB& Image, std::int32_t Left, std::int32_t Right, std::int32_t CentreRow)
{
    return MeasureCodeArea(Image.Rows(), Image.BlackIndex() == 1 ? 1 : 0, Left, Right, CentreRow);
}

VerticalExtent MeasureCodeArea(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Left, std::int32_t Right,
                               std::int32_t CentreRow)
{
    // Right is the column after the stop pattern and is counted too, unless the code
    // ends at the picture's right edge and there is no such column.
    const std::int32_t Count = std::min(Right, Rows.Width - 1) - Left + 1;
    const auto BlackCount = [&](std::int32_t Y) {
        const std::int32_t SetBits = CountSpanBits(Rows, Left, Y, Count);
        return BarBit == 1 ? SetBits : Count - SetBits;
    };

    return WalkCodeExtent(CentreRow, Rows.Height, BlackCount);
}

} // namespace quintrel
