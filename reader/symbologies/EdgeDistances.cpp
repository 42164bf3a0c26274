/*
 * Reads a six-element character by its four edge-to-similar-edge distances, each the sum of two
 * neighbouring widths scaled so that the whole character spans CharacterModules. NearPattern is a
 * quick test against a few candidates. FitByEdgeDistances scores a whole table by summed squared
 * error. It keeps the best pattern only when every distance lies within half a module of it and
 * the runner-up is clearly worse. When the module width so far is given, the character's width
 * must also be near that scale.
 */
#include "symbologies/EdgeDistances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quintrel {
namespace {

// Distances pair elements j and j+1 for j from 0 to 3, so the sixth element enters only through
// the character's total width.
constexpr std::size_t Distances = SixElements - 2;
// Distances are whole modules as printed: one near halfway decides nothing.
constexpr float MostDistanceError = 0.5f;
// The gap, in summed squared modules, that the runner-up's error must exceed the best's by.
constexpr float LeastFitMargin = 0.15f;
// Room for a little perspective and for scanning's rounding of narrow elements.
constexpr float MostScaleChange = 1.3f;

float PatternDistance(const SixWidths& Pattern, std::size_t J)
{
    // The pattern's distance from element J to J+2, e.g. {2,1,2,2,2,2} at J=0 gives 3.
    return static_cast<float>(Pattern[J] + Pattern[J + 1]);
}

// The four edge-to-similar-edge distances of the six elements from First on, in modules
// of a character CharacterModules wide.
std::array<float, Distances> DistancesOf(const LineElements& Line, std::size_t First, float CharacterModules,
                                         float Width)
{
    std::array<float, Distances> distances{};
    for (std::size_t j = 0; j < Distances; ++j)
        distances[j] = (Line.Width(First + j) + Line.Width(First + j + 1)) * CharacterModules / Width;
    return distances;
}

bool Within(const std::array<float, Distances>& Measured, const SixWidths& Pattern)
{
    for (std::size_t j = 0; j < Distances; ++j)
        if (std::abs(Measured[j] - PatternDistance(Pattern, j)) > MostDistanceError) return false;
    return true;
}

} // namespace

bool NearPattern(const LineElements& Line, std::size_t First, std::span<const SixWidths> Candidates,
                 float CharacterModules)
{
    if (First + SixElements > Line.Size() || !Line.IsBar(First)) return false;
    const float width = Line.Begin(First + SixElements) - Line.Begin(First);
    // A zero width would divide by zero in DistancesOf.
    if (width <= 0) return false;
    const std::array<float, Distances> distances = DistancesOf(Line, First, CharacterModules, width);
    return std::ranges::any_of(Candidates, [&](const SixWidths& Pattern) { return Within(distances, Pattern); });
}

std::optional<DistanceFit> FitByEdgeDistances(const LineElements& Line, std::size_t First,
                                               std::span<const SixWidths> Patterns, float CharacterModules,
                                               float Module)
{
    if (First + SixElements > Line.Size() || !Line.IsBar(First)) return std::nullopt;
    const float width = Line.Begin(First + SixElements) - Line.Begin(First);
    if (width <= 0) return std::nullopt;
    if (Module > 0) {
        // The character's width against CharacterModules modules of the width so far, e.g. 11
        // modules of 2 pixels expect 22. A width of 30 gives 1.36 and is refused, while 18 gives
        // 0.82, which times 1.3 is 1.06 and passes.
        const float scale = width / (CharacterModules * Module);
        if (scale > MostScaleChange || scale * MostScaleChange < 1) return std::nullopt;
    }
    const std::array<float, Distances> distances = DistancesOf(Line, First, CharacterModules, width);
    // With a single pattern, second stays at the maximum, so the margin test always passes.
    float best = std::numeric_limits<float>::max();
    float second = best;
    std::size_t pattern = 0;
    for (std::size_t p = 0; p < Patterns.size(); ++p) {
        float error = 0;
        for (std::size_t j = 0; j < Distances; ++j) {
            const float off = distances[j] - PatternDistance(Patterns[p], j);
            error += off * off;
        }
        if (error < best) {
            second = best;
            best = error;
            pattern = p;
        } else if (error < second) {
            second = error;
        }
    }
    // The least summed error can still put one distance more than half a module off.
    if (!Within(distances, Patterns[pattern])) return std::nullopt;
    if (second - best < LeastFitMargin) return std::nullopt;
    return DistanceFit{pattern, width};
}

} // namespace quintrel
