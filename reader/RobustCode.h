#pragma once

#include "RobustAxis.h"
#include "RobustFrame.h"
#include "RobustGuards.h"
#include "RobustSymbols.h"
#include "engine/Sweep.h"

#include <cstdint>
#include <optional>

namespace quintrel {

// A code read along its bars' axis, and where it lies in the turned picture.
struct TracedCode {
    LineCode Code;
    TRect Area;     // the box around the code's bars
    CodeBand Band;  // the rows the reading lines crossed at the guard
};

// Reads the code whose guard a band found at its centre row Row, along lines square to
// the bars as Axis found them: first a few lines through the middle of the bars, tilted a
// little either way until they hold the code from quiet zone to quiet zone; then lines over
// most of the bars' height, averaged, so that rough edges and specks wash out. The upper
// and the lower half of those lines must agree with the whole; nothing otherwise.
std::optional<TracedCode> ReadAtGuard(const FramePixels& Frame, const GuardHit& Hit, std::int32_t Row,
                                      const BarAxis& Axis, CodeLengths Lengths);

} // namespace quintrel
