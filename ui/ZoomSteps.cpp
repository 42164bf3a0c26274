/*
 * Zooms move on a ladder whose position is log2(zoom) × 4, so each whole position is a quarter of
 * a doubling. Stepping rounds the position to the next whole one beyond it, and MaxZoom or Floor
 * bounds the result.
 */
#include "ZoomSteps.h"

#include <algorithm>
#include <cmath>

namespace quintrel {

namespace {

constexpr double StepsPerDoubling = 4.0;
// Absorbs the rounding of log2, so that a zoom on the ladder counts as on it.
constexpr double LadderTolerance = 1e-9;

double LadderPosition(double Zoom)
{
    return std::log2(Zoom) * StepsPerDoubling;
}

double LadderZoom(double Position)
{
    return std::exp2(Position / StepsPerDoubling);
}

int ZoomedLength(int Length, double Zoom)
{
    // The tolerance stops a product that rounding leaves a hair under a whole number from losing a
    // pixel; max keeps at least one.
    return std::max(1, static_cast<int>(std::floor(Length * Zoom + LadderTolerance)));
}

} // namespace

double ZoomedIn(double Zoom)
{
    // Zoom 1 is position 0, so the next zoom is 2^(1/4) ≈ 1.19. Zoom 1.3 is at about position
    // 1.51, so the next zoom is 2^(2/4) ≈ 1.41.
    return std::min(MaxZoom, LadderZoom(std::floor(LadderPosition(Zoom) + LadderTolerance) + 1));
}

double ZoomedOut(double Zoom, double Floor)
{
    if (Zoom <= Floor) return Zoom;
    return std::max(Floor, LadderZoom(std::ceil(LadderPosition(Zoom) - LadderTolerance) - 1));
}

double FitZoom(QSize Picture, QSize Box)
{
    if (Picture.isEmpty() || Box.isEmpty()) return 1.0;
    const double across = static_cast<double>(Box.width()) / Picture.width();
    const double down = static_cast<double>(Box.height()) / Picture.height();
    return std::min({across, down, MaxZoom});
}

QSize ZoomedSize(QSize Picture, double Zoom)
{
    if (Picture.isEmpty()) return {0, 0};
    return {ZoomedLength(Picture.width(), Zoom), ZoomedLength(Picture.height(), Zoom)};
}

} // namespace quintrel
