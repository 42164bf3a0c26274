#pragma once

#include <QSize>

namespace quintrel {

// The picture view's scale is its zoom: screen pixels per picture pixel.

// The most a picture is magnified: a pixel becomes a 32 × 32 square.
inline constexpr double MaxZoom = 32.0;

// The next zoom of the ladder of quarter powers of two (1, 1.19, 1.41, 1.68, 2, ...)
// above Zoom, at most MaxZoom. Stepping in and out again comes back to exactly 1.
double ZoomedIn(double Zoom);

// The next zoom of the ladder below Zoom, at least Floor; a zoom already at or below
// Floor stays.
double ZoomedOut(double Zoom, double Floor);

// The largest zoom at which the whole picture fits into Box, at most MaxZoom.
double FitZoom(QSize Picture, QSize Box);

// The picture's size on screen at Zoom: whole pixels, at least one each way, never
// more than the picture covers.
QSize ZoomedSize(QSize Picture, double Zoom);

} // namespace quintrel
