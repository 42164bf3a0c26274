#include "RobustWidths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quintrel {
namespace {

// Printers use ratios of 2 to 3; a little room either way for what scanning does.
constexpr float LeastRatio = 1.6f;
constexpr float MostRatio = 3.6f;
// Ink spread moves both edges of an element, but never the difference between wide and
// narrow: bars and spaces must agree on it within a factor of two.
constexpr float MostDifferenceDisagreement = 2.0f;
constexpr float MostDistanceFromClass = 0.35f;
// A character is taken when every element lies nearer its class than the other, with a
// little slack that the table's fixed count of wide elements makes up for, and the next
// best pattern fits clearly worse.
constexpr float MostWorstOfCharacter = 0.6f;
constexpr float LeastMarginOfCharacter = 0.3f;
// Symbologies ask for ten narrow widths; scanning and print around a code take a little.
constexpr float QuietModules = 9.0f;

struct KindSums {
    std::array<float, 4> Sum{};  // narrow bar, wide bar, narrow space, wide space
    std::array<int, 4> Count{};

    static std::size_t Kind(bool Bar, bool Wide) { return (Bar ? 0 : 2) + (Wide ? 1 : 0); }
    float Mean(std::size_t Kind) const { return Count[Kind] == 0 ? 0 : Sum[Kind] / static_cast<float>(Count[Kind]); }
};

KindSums SumKinds(const LineElements& Line, std::size_t First, std::span<const std::uint8_t> Wide)
{
    KindSums sums;
    for (std::size_t i = 0; i < Wide.size(); ++i) {
        const std::size_t kind = KindSums::Kind(Line.IsBar(First + i), Wide[i] != 0);
        sums.Sum[kind] += Line.Width(First + i);
        ++sums.Count[kind];
    }
    return sums;
}

// Whether every wide element is wider than every narrow one of its kind, as the classes'
// tolerances imply: a few comparisons that spare most candidates the means and widenesses.
bool WideOverNarrow(const LineElements& Line, std::size_t First, std::span<const std::uint8_t> Wide)
{
    std::array<float, 2> widestNarrow{};  // bars, spaces
    std::array<float, 2> narrowestWide{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (std::size_t i = 0; i < Wide.size(); ++i) {
        const std::size_t kind = Line.IsBar(First + i) ? 0 : 1;
        const float width = Line.Width(First + i);
        if (Wide[i] != 0)
            narrowestWide[kind] = std::min(narrowestWide[kind], width);
        else
            widestNarrow[kind] = std::max(widestNarrow[kind], width);
    }
    return narrowestWide[0] > widestNarrow[0] && narrowestWide[1] > widestNarrow[1];
}

} // namespace

void ElementWidths::Follow(const LineElements& Line, std::size_t First, std::span<const std::uint8_t> Wide,
                           float Weight)
{
    const KindSums sums = SumKinds(Line, First, Wide);
    float* kinds[] = {&NarrowBar, &WideBar, &NarrowSpace, &WideSpace};
    for (std::size_t kind = 0; kind < 4; ++kind)
        if (sums.Count[kind] > 0) *kinds[kind] += Weight * (sums.Mean(kind) - *kinds[kind]);
}

bool IsQuietZone(const LineElements& Line, std::size_t Element, const ElementWidths& Widths)
{
    return Element < Line.Size() && !Line.IsBar(Element) && Line.Width(Element) >= QuietModules * Widths.Module();
}

bool QuietForTheBorder(const LineElements& Line, std::size_t Element, const ElementWidths& Widths)
{
    return Element < Line.Size() && Line.IsOpen(Element) && Line.SeenWidth(Element) < QuietModules * Widths.Module();
}

void PatternClasses(std::int32_t Pattern, std::span<std::uint8_t> Wide)
{
    const std::size_t count = Wide.size();
    for (std::size_t i = 0; i < count; ++i) Wide[i] = static_cast<std::uint8_t>((Pattern >> (count - 1 - i)) & 1);
}

std::optional<ElementWidths> MeasureWidths(const LineElements& Line, std::size_t First,
                                           std::span<const std::uint8_t> Wide)
{
    if (First + Wide.size() > Line.Size() || !WideOverNarrow(Line, First, Wide)) return std::nullopt;
    const KindSums sums = SumKinds(Line, First, Wide);
    ElementWidths widths{sums.Mean(0), sums.Mean(1), sums.Mean(2), sums.Mean(3)};
    if (sums.Count[0] == 0 || sums.Count[2] == 0 || (sums.Count[1] == 0 && sums.Count[3] == 0)) return std::nullopt;
    if (sums.Count[1] == 0) widths.WideBar = widths.NarrowBar + (widths.WideSpace - widths.NarrowSpace);
    if (sums.Count[3] == 0) widths.WideSpace = widths.NarrowSpace + (widths.WideBar - widths.NarrowBar);

    const float barDifference = widths.WideBar - widths.NarrowBar;
    const float spaceDifference = widths.WideSpace - widths.NarrowSpace;
    if (barDifference <= 0 || spaceDifference <= 0 || barDifference > MostDifferenceDisagreement * spaceDifference ||
        spaceDifference > MostDifferenceDisagreement * barDifference)
        return std::nullopt;
    const float ratio = widths.Ratio();
    if (!(ratio >= LeastRatio && ratio <= MostRatio)) return std::nullopt;
    for (std::size_t i = 0; i < Wide.size(); ++i) {
        const float wideness = widths.Wideness(Line.IsBar(First + i), Line.Width(First + i));
        if (std::abs(wideness - static_cast<float>(Wide[i])) > MostDistanceFromClass) return std::nullopt;
    }
    return widths;
}

void MarkTwoWidestOfFive(const LineElements& Line, std::size_t First, std::span<std::uint8_t, 10> Wide)
{
    for (std::size_t parity = 0; parity < 2; ++parity) {
        std::size_t widest = parity;
        std::size_t next = parity + 2;
        if (Line.Width(First + next) > Line.Width(First + widest)) std::swap(widest, next);
        for (std::size_t k = parity + 4; k < 10; k += 2) {
            const float width = Line.Width(First + k);
            if (width > Line.Width(First + widest)) {
                next = widest;
                widest = k;
            } else if (width > Line.Width(First + next)) {
                next = k;
            }
        }
        for (std::size_t k = parity; k < 10; k += 2) Wide[k] = k == widest || k == next ? 1 : 0;
    }
}

PatternFit FitPattern(std::span<const float> Wideness, SymbolTable Table)
{
    const auto count = static_cast<std::int32_t>(Wideness.size());
    PatternFit fit;
    float best = std::numeric_limits<float>::max();
    float second = best;
    for (const SymbolEntry& row : Table) {
        float cost = 0;
        float worst = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const float bit = static_cast<float>((row.Pattern >> (count - 1 - i)) & 1);
            const float distance = std::abs(Wideness[static_cast<std::size_t>(i)] - bit);
            cost += distance * distance;
            worst = std::max(worst, distance);
        }
        if (cost < best) {
            second = best;
            best = cost;
            fit.Pattern = row.Pattern;
            fit.Worst = worst;
        } else if (cost < second) {
            second = cost;
        }
    }
    fit.Margin = second - best;
    return fit;
}

bool ClearFit(const PatternFit& Fit)
{
    return Fit.Pattern >= 0 && Fit.Worst <= MostWorstOfCharacter && Fit.Margin >= LeastMarginOfCharacter;
}

} // namespace quintrel
