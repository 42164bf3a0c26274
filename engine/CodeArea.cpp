#include "CodeArea.h"

#include <algorithm>

namespace quintrel {

VerticalExtent MeasureCodeArea(const TDIB& Image, std::int32_t Left, std::int32_t Right, std::int32_t CentreRow)
{
    // Right is the column after the stop pattern and is counted too, unless the code
    // ends at the picture's right edge and there is no such column.
    const std::int32_t Count = std::min(Right, Image.Width() - 1) - Left + 1;
    const bool SetBitIsBlack = Image.BlackIndex() == 1;
    const auto BlackCount = [&](std::int32_t Y) {
        const std::int32_t SetBits = Image.CountSpanBits(Left, Y, Count);
        return SetBitIsBlack ? SetBits : Count - SetBits;
    };

    const std::int32_t Threshold = BlackCount(CentreRow) / 3;
    VerticalExtent Extent{CentreRow, CentreRow};
    while (Extent.Top > 0 && BlackCount(Extent.Top) > Threshold) --Extent.Top;
    while (Extent.Bottom < Image.Height() && BlackCount(Extent.Bottom) > Threshold) ++Extent.Bottom;
    return Extent;
}

} // namespace quintrel
