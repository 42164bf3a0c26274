#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quintrel {

// Drops runs narrower than 2 pixels. The run after a noise run is summed, with its sign,
// into the open slot, which the next regular run closes; a slot still open at the end is dropped.
// MergedRuns is assigned, so one vector can serve band after band.
void MergeNoiseRuns(const std::int32_t* Runs, std::int32_t RunCount, std::vector<std::int32_t>& MergedRuns);

// Everything the estimator computes for one band, for inspection.
struct WidthEstimate {
    std::array<std::int32_t, 64> WidthHistogram{};  // after both ratio passes
    std::array<std::int32_t, 64> WidthScore{};
    std::int32_t NarrowWidth = 1;
    std::int32_t WideWidth = 1;
    std::int32_t WideThreshold = 1;
};

WidthEstimate EstimateWidths(const std::int32_t* Runs, std::int32_t RunCount);

// The width in pixels above which an element of the band is wide (1 to 47).
std::int32_t EstimateWideThreshold(const std::int32_t* Runs, std::int32_t RunCount);

} // namespace quintrel
