#include "RobustAxis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quintrel {
namespace {

// Bars tilted by up to about 17 degrees.
constexpr float MostSlope = 0.3f;
// A probe row fits the band when at most this share of its columns differ from the
// band's column and both its neighbours: specks, not another pattern. An edge a pixel
// away, as rough print has them, is no difference; but an element of the band that the
// row lacks altogether is, one at most forgiven for a speck.
constexpr float MostMismatch = 0.15f;
constexpr std::int32_t MostLostElements = 1;
constexpr std::int32_t FirstProbe = 3;
// Rows the bars must reach above and below the centre row together. A code's bars are
// a dozen rows tall at least; the band's own seven rows prove little.
constexpr float LeastReach = 8;
// Rows a strip of a code must have: fewer hold too little to tell bars from print's strokes.
constexpr std::int32_t LeastStrip = 4;

// Bars measured for a code's reach, spread along it; bars of three pixels at least, whose
// middle column and its two neighbours are followed, so that a hole or a rough edge does
// not end them.
constexpr std::int32_t ReachSamples = 16;
constexpr std::int32_t ReachProbes = 4 * ReachSamples;
constexpr std::int32_t LeastFollowedBar = 3;
// Paper in most of the three columns this many rows in a row ends a bar.
constexpr std::int32_t PaperEndingBar = 3;

// The band's line at each column from Left to Right - 1: 1 for a bar.
std::vector<std::uint8_t> LineBits(const LineElements& Line, std::int32_t Left, std::int32_t Right)
{
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(Right - Left), 0);
    std::size_t element = 0;
    for (std::int32_t x = Left; x < Right; ++x) {
        const float centre = static_cast<float>(x) + 0.5f;
        while (element < Line.Size() && Line.End(element) <= centre) ++element;
        bits[static_cast<std::size_t>(x - Left)] = element < Line.Size() && Line.IsBar(element) ? 1 : 0;
    }
    return bits;
}

struct RowFit {
    float Shift = 0;
    float Mismatch = 1;
};

// The shift of row Y, from Centre - Radius to Centre + Radius columns, at which it best
// matches the reference, refined between columns by a parabola through the mismatches.
RowFit FitRow(const FramePixels& Frame, const std::vector<std::uint8_t>& Reference, std::int32_t Left, std::int32_t Y,
              std::int32_t Centre, std::int32_t Radius, std::vector<std::uint8_t>& Row)
{
    const auto count = static_cast<std::int32_t>(Reference.size());
    Frame.RowInk(Y, Left + Centre - Radius, count + 2 * Radius, Row);
    std::array<std::int32_t, 64> mismatches{};
    const std::int32_t shifts = std::min<std::int32_t>(2 * Radius + 1, mismatches.size());
    std::int32_t best = 0;
    for (std::int32_t s = 0; s < shifts; ++s) {
        std::int32_t differ = 0;
        for (std::int32_t i = 0; i < count; ++i)
            differ += Row[static_cast<std::size_t>(s + i)] != Reference[static_cast<std::size_t>(i)];
        mismatches[static_cast<std::size_t>(s)] = differ;
        if (differ < mismatches[static_cast<std::size_t>(best)]) best = s;
    }
    const auto row = [&](std::int32_t I) { return Row[static_cast<std::size_t>(best + std::clamp(I, 0, count - 1))]; };
    const auto reference = [&](std::int32_t I) { return Reference[static_cast<std::size_t>(std::clamp(I, 0, count - 1))]; };
    std::int32_t differ = 0;
    for (std::int32_t i = 0; i < count; ++i)
        differ += row(i) != reference(i) && row(i) != reference(i - 1) && row(i) != reference(i + 1);
    std::int32_t lost = 0;
    for (std::int32_t begin = 0; begin < count;) {
        std::int32_t end = begin + 1;
        while (end < count && reference(end) == reference(begin)) ++end;
        bool seen = false;
        for (std::int32_t i = begin - 1; i <= end && !seen; ++i) seen = row(i) == reference(begin);
        lost += !seen;
        begin = end;
    }
    if (lost > MostLostElements) return {};
    float shift = static_cast<float>(Centre - Radius + best);
    if (best > 0 && best + 1 < shifts) {
        const auto before = static_cast<float>(mismatches[static_cast<std::size_t>(best - 1)]);
        const auto at = static_cast<float>(mismatches[static_cast<std::size_t>(best)]);
        const auto after = static_cast<float>(mismatches[static_cast<std::size_t>(best + 1)]);
        const float curvature = before - 2 * at + after;
        if (curvature > 0) shift += (before - after) / (2 * curvature);
    }
    return {shift, static_cast<float>(differ) / static_cast<float>(count)};
}

// The probes that fitted, as sums for a slope through the band's own row.
struct SlopeFit {
    float SumRowShift = 0;
    float SumRowRow = 0;
    float Longest = 0;

    float Slope() const { return SumRowRow > 0 ? SumRowShift / SumRowRow : 0; }
    void Add(float Rows, float Shift)
    {
        SumRowShift += Rows * Shift;
        SumRowRow += Rows * Rows;
        Longest = std::max(Longest, std::abs(Rows));
    }
    // How far the bars may be from where the slope puts them, Rows away.
    std::int32_t Radius(float Rows) const
    {
        const float doubt = Longest > 0 ? std::min(MostSlope * Rows, Rows / Longest) : MostSlope * Rows;
        return static_cast<std::int32_t>(std::ceil(doubt)) + 1;
    }
};

// Steps from Along on the middle line while it stays on ink, Direction one way or the other.
std::int32_t InkSteps(const FramePixels& Frame, const SlantedLines& Lines, float Along, float Direction,
                      std::int32_t Limit, float Threshold)
{
    std::int32_t steps = 0;
    while (steps < Limit) {
        const float along = Along + Direction * static_cast<float>(steps + 1);
        if (!Frame.IsInk(Lines.OriginX + along * Lines.AlongX, Lines.OriginY + along * Lines.AlongY, Threshold)) break;
        ++steps;
    }
    return steps;
}

// How far the bar whose middle is at step Along of the middle line reaches, Direction
// one way or the other across: the last offset at which most of its three middle columns
// are ink, before PaperEndingBar offsets at which they are not.
float BarEnd(const FramePixels& Frame, const SlantedLines& Lines, float Along, float Direction, std::int32_t Limit,
             float Threshold)
{
    std::int32_t last = 0;
    for (std::int32_t offset = 1; offset <= Limit && offset - last <= PaperEndingBar; ++offset) {
        const float across = Direction * static_cast<float>(offset);
        std::int32_t ink = 0;
        for (const float column : {-1.0f, 0.0f, 1.0f}) {
            const float along = Along + column;
            ink += Frame.IsInk(Lines.OriginX + along * Lines.AlongX + across * Lines.AcrossX,
                               Lines.OriginY + along * Lines.AlongY + across * Lines.AcrossY, Threshold);
        }
        if (ink >= 2) last = offset;
    }
    return static_cast<float>(last);
}

float Median(std::vector<float>& Values)
{
    if (Values.empty()) return 0;
    const auto middle = Values.begin() + static_cast<std::ptrdiff_t>(Values.size() / 2);
    std::nth_element(Values.begin(), middle, Values.end());
    return *middle;
}

} // namespace

BarReach MeasureBarReach(const FramePixels& Frame, const SlantedLines& Lines, float Begin, float End, float Threshold)
{
    const std::int32_t limit = Frame.Width() + Frame.Height();
    std::vector<float> before;
    std::vector<float> after;
    for (std::int32_t k = 0; k < ReachProbes && static_cast<std::int32_t>(before.size()) < ReachSamples; ++k) {
        const float along = Begin + (End - Begin) * (static_cast<float>(k) + 0.5f) / ReachProbes;
        if (!Frame.IsInk(Lines.OriginX + along * Lines.AlongX, Lines.OriginY + along * Lines.AlongY, Threshold)) continue;
        const std::int32_t back = InkSteps(Frame, Lines, along, -1, limit, Threshold);
        const std::int32_t ahead = InkSteps(Frame, Lines, along, 1, limit, Threshold);
        if (back + ahead + 1 < LeastFollowedBar) continue;
        const float middle = along + static_cast<float>(ahead - back) / 2;
        before.push_back(BarEnd(Frame, Lines, middle, -1, limit, Threshold));
        after.push_back(BarEnd(Frame, Lines, middle, 1, limit, Threshold));
    }
    return {Median(before), Median(after)};
}

std::optional<BarAxis> TraceBars(const FramePixels& Frame, const LineElements& Band, std::int32_t Row,
                                 std::int32_t Left, std::int32_t Right)
{
    if (Right - Left < 4) return std::nullopt;
    const std::vector<std::uint8_t> reference = LineBits(Band, Left, Right);
    std::vector<std::uint8_t> row;
    SlopeFit fit;
    std::array<std::int32_t, 2> reach{};
    std::array<bool, 2> toBorder{};
    for (const std::int32_t direction : {-1, 1}) {
        // Probes at 3, 6, 12, ... rows while they fit, then halving the gap to the first that did not.
        const auto probe = [&](std::int32_t Distance) {
            const std::int32_t y = Row + direction * Distance;
            if (y < 0 || y >= Frame.Height()) return false;
            const auto rows = static_cast<float>(direction * Distance);
            const auto centre = static_cast<std::int32_t>(std::nearbyint(fit.Slope() * rows));
            const RowFit found = FitRow(Frame, reference, Left, y, centre, fit.Radius(std::abs(rows)), row);
            if (found.Mismatch > MostMismatch) return false;
            fit.Add(rows, found.Shift);
            return true;
        };
        std::int32_t good = 0;
        std::int32_t failed = FirstProbe;
        while (probe(failed)) {
            good = failed;
            failed *= 2;
        }
        while (failed - good > 2) {
            const std::int32_t middle = (good + failed) / 2;
            (probe(middle) ? good : failed) = middle;
        }
        reach[direction < 0 ? 0 : 1] = good;
        const std::int32_t border = direction < 0 ? Row : Frame.Height() - 1 - Row;
        toBorder[direction < 0 ? 0 : 1] = border - good <= 1;
    }
    // Bars that run from the picture's top to its bottom are a strip cut from a code's
    // height, as short as the picture is. Its rows cross every bar, and are read: lines
    // square to a slope fitted over so few rows would leave the strip before the code ends.
    const bool strip = toBorder[0] && toBorder[1] && Frame.Height() >= LeastStrip;
    const BarAxis axis{strip ? 0.0f : fit.Slope(), static_cast<float>(reach[0]), static_cast<float>(reach[1])};
    // Bars the picture's top or bottom edge cuts reach on beyond it: half the rows do.
    const float least = toBorder[0] || toBorder[1] ? LeastReach / 2 : LeastReach;
    if (axis.Above + axis.Below < least && !strip) return std::nullopt;
    return axis;
}

} // namespace quintrel
