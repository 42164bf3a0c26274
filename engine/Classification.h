#pragma once

#include "ElementClass.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// One class code and one start column per run of the band's RunList (not the merged list).
// Both vectors are resized to RunCount, so they can serve band after band.
void ClassifyElements(const std::int32_t* Runs, std::int32_t RunCount, std::vector<std::uint8_t>& Classes,
                      std::int32_t WideThreshold, std::vector<std::int32_t>& ElementOffsets);

} // namespace quintrel
