#pragma once

#include "../dibunit/DIB.h"

#include <cstdint>

namespace quintrel {

struct VerticalExtent {
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
};

// How far the bars between Left and Right reach above and below CentreRow.
VerticalExtent MeasureCodeArea(const TDIB& Image, std::int32_t Left, std::int32_t Right, std::int32_t CentreRow);

} // namespace quintrel
