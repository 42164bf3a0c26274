#include "RobustGuards.h"

#include "engine/Code39.h"

#include <algorithm>
#include <array>

namespace quintrel {
namespace {

constexpr std::size_t Code39Elements = 9;
constexpr std::size_t I2of5StartElements = 4;
constexpr std::size_t I2of5StopElements = 3;
constexpr std::size_t I2of5PairElements = 10;
constexpr std::size_t LongestGuard = I2of5StartElements + I2of5PairElements;

// Every guard begins with a narrow bar after a space of ten narrow widths: a cheap test
// that passes over most of a line before any guard is measured.
constexpr float LeastQuietToBar = 4.0f;
constexpr float LeastQuietPixels = 9.0f;
// The quiet zone against the guard's first bar and space, which are narrow (or narrow and
// wide for the start character) within what a plausible guard allows.
constexpr float LeastQuietToNarrowPair = 2.3f;
constexpr float LeastQuietToNarrowAndWide = 1.6f;

// Whether the space before First is wide enough for the guard's quiet zone, from its
// first two elements alone, and its first wide elements wider than narrow ones of their
// kind: what a plausible guard implies, at a few comparisons.
bool LooksLikeGuard(const LineElements& Line, std::size_t First, Guard Kind)
{
    const auto width = [&](std::size_t Element) { return Line.Width(First + Element); };
    const float pair = width(0) + width(1);
    const float least = Kind == Guard::Code39Start ? LeastQuietToNarrowAndWide : LeastQuietToNarrowPair;
    if (Line.Width(First - 1) < least * pair) return false;
    switch (Kind) {
    case Guard::Code39Start: return width(1) > width(3) && width(4) > width(0) && width(4) > width(2);
    case Guard::Code39Stop: return width(2) > width(0) && width(4) > width(6) && width(7) > width(1);
    case Guard::I2of5Stop: return width(2) > width(0);
    case Guard::I2of5Start:
    case Guard::UnitStart: break;
    }
    return true;
}

// The pattern of the start and stop character "*".
std::int32_t Code39StartStop()
{
    return std::ranges::find(Code39Table, '*', &SymbolEntry::Character)->Pattern;
}

std::size_t GuardElements(Guard Kind)
{
    switch (Kind) {
    case Guard::Code39Start:
    case Guard::Code39Stop: return Code39Elements;
    case Guard::I2of5Start: return I2of5StartElements + I2of5PairElements;
    case Guard::I2of5Stop: return I2of5StopElements + I2of5PairElements;
    case Guard::UnitStart: break;
    }
    return 0;
}

// The start guards of the units on a line read forwards.
void AddUnitHits(const LineElements& Line, std::span<const SymbologyUnit* const> Units, std::vector<GuardHit>& Hits)
{
    for (std::size_t first = 1; first < Line.Size(); ++first) {
        if (!Line.IsBar(first)) continue;
        const float quiet = Line.Width(first - 1);
        if (quiet < LeastQuietPixels || quiet < LeastQuietToBar * Line.Width(first)) continue;
        for (const SymbologyUnit* unit : Units) {
            const std::size_t last = first + unit->StartElements() - 1;
            if (last >= Line.Size()) continue;
            const std::optional<float> module = unit->StartModule(Line, first);
            if (!module) continue;
            const ElementWidths widths{*module, 2 * *module, *module, 2 * *module};
            Hits.push_back({Guard::UnitStart, Line.Begin(first), Line.End(last), widths, unit});
        }
    }
}

void AddHits(const LineElements& Line, bool Backwards, bool I2of5, bool Code39, std::vector<GuardHit>& Hits,
             float Length)
{
    const Guard code39 = Backwards ? Guard::Code39Stop : Guard::Code39Start;
    const Guard i2of5 = Backwards ? Guard::I2of5Stop : Guard::I2of5Start;
    const auto column = [&](float X) { return Backwards ? Length - X : X; };
    for (std::size_t first = 1; first < Line.Size(); ++first) {
        if (!Line.IsBar(first)) continue;
        const float quiet = Line.Width(first - 1);
        if (quiet < LeastQuietPixels || quiet < LeastQuietToBar * Line.Width(first)) continue;
        for (const auto& [asked, kind] : {std::pair{Code39, code39}, std::pair{I2of5, i2of5}}) {
            if (!asked || first + GuardElements(kind) > Line.Size() || !LooksLikeGuard(Line, first, kind)) continue;
            const std::optional<ElementWidths> widths = MeasureGuard(Line, first, kind);
            if (!widths || !IsQuietZone(Line, first - 1, *widths)) continue;
            Hits.push_back(
                {kind, column(Line.Begin(first)), column(Line.End(first + GuardElements(kind) - 1)), *widths, nullptr});
        }
    }
}

} // namespace

std::optional<ElementWidths> MeasureGuard(const LineElements& Line, std::size_t First, Guard Kind)
{
    const std::size_t count = GuardElements(Kind);
    if (First + count > Line.Size() || !Line.IsBar(First)) return std::nullopt;
    std::array<std::uint8_t, LongestGuard> wide{};
    switch (Kind) {
    case Guard::Code39Start: PatternClasses(Code39StartStop(), std::span(wide).first(Code39Elements)); break;
    case Guard::Code39Stop:
        PatternClasses(Code39StartStop(), std::span(wide).first(Code39Elements));
        std::reverse(wide.begin(), wide.begin() + Code39Elements);
        break;
    case Guard::I2of5Start:
        MarkTwoWidestOfFive(Line, First + I2of5StartElements,
                            std::span(wide).subspan<I2of5StartElements, I2of5PairElements>());
        break;
    case Guard::I2of5Stop:
        wide[2] = 1;  // narrow bar, narrow space, wide bar: the stop read backwards
        MarkTwoWidestOfFive(Line, First + I2of5StopElements,
                            std::span(wide).subspan<I2of5StopElements, I2of5PairElements>());
        break;
    case Guard::UnitStart: return std::nullopt;
    }
    return MeasureWidths(Line, First, std::span(wide).first(count));
}

void FindGuards(const LineElements& Line, const LineElements& Reversed, bool I2of5, bool Code39,
                std::span<const SymbologyUnit* const> Units, std::vector<GuardHit>& Hits)
{
    Hits.clear();
    if (Line.Size() < Code39Elements + 1) return;
    AddHits(Line, false, I2of5, Code39, Hits, Line.Length());
    AddHits(Reversed, true, I2of5, Code39, Hits, Line.Length());
    AddUnitHits(Line, Units, Hits);
}

} // namespace quintrel
