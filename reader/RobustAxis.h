#pragma once

#include "RobustElements.h"
#include "RobustFrame.h"

#include <cstdint>
#include <optional>

namespace quintrel {

// How the bars of a code lie where a band crossed its guard.
struct BarAxis {
    float Slope = 0;  // columns the bars move to the right for each row down
    float Above = 0;  // rows the bars reach above the band's centre row
    float Below = 0;  // rows they reach below it
};

// Follows the bars that the band's line shows between columns Left and Right up and down
// the picture from the band's centre row Row: each probe row is matched to the line at
// the shift that fits it best, the slope fitted to the shifts, and the bars end where two
// probes in a row no longer fit. Nothing when they do not reach a few rows either way,
// as print's strokes rarely do together.
std::optional<BarAxis> TraceBars(const FramePixels& Frame, const LineElements& Band, std::int32_t Row,
                                 std::int32_t Left, std::int32_t Right);

// How far a code's bars reach to either side of the line through their middle:
// Before towards the lines' negative offsets, After towards the positive ones.
struct BarReach {
    float Before = 0;
    float After = 0;
};

// Follows bars that the middle line of Lines crosses between steps Begin and End out to
// where they end, for a few bars spread along the code; the median of each side, which
// specks and rough ends do not move. Threshold parts ink from paper in grey levels.
BarReach MeasureBarReach(const FramePixels& Frame, const SlantedLines& Lines, float Begin, float End, float Threshold);

} // namespace quintrel
