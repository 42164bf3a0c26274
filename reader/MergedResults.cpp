#include "MergedResults.h"

#include "symbologies/SymbologyUnit.h"

#include <algorithm>

namespace quintrel {
namespace {

bool OverlapOrTouch(const Rect& A, const Rect& B)
{
    return std::max(A.Left, B.Left) <= std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) <= std::min(A.Bottom, B.Bottom);
}

Rect Union(const Rect& A, const Rect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// Where the band that read a code crossed it: its bars' span, and the band's rows (the
// picture's columns for a code turned a quarter).
Rect ReachOf(const Barcode& Code)
{
    const Rect place = PlaceOf(Code.Area);
    if (Code.Orientation % 180 == 0) return {place.Left, Code.BandFirst, place.Right, Code.BandLast + 1};
    return {Code.BandFirst, place.Top, Code.BandLast + 1, place.Bottom};
}

// Whether two reads of one text are one code: their areas touch, or the band of one
// crossed the other's area. Bars that run into a halftone can have their area measured
// beside them, though the band that read them crossed them.
bool OnePlace(const Barcode& A, const Barcode& B)
{
    const Rect a = PlaceOf(A.Area), b = PlaceOf(B.Area);
    return OverlapOrTouch(a, b) || Overlap(ReachOf(A), b) || Overlap(ReachOf(B), a);
}

bool WithAddOn(const Barcode& Longer, const Barcode& Shorter)
{
    return Longer.Type == Shorter.Type && WithAddOn(Longer.Text, Longer.Readings, Shorter.Text);
}

} // namespace

Rect PlaceOf(Rect Area)
{
    Area.Right = std::max(Area.Right, Area.Left + 1);
    Area.Bottom = std::max(Area.Bottom, Area.Top + 1);
    return Area;
}

bool Overlap(const Rect& A, const Rect& B)
{
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

bool MergedResults::Blocks(const Rect& Candidate) const
{
    return std::any_of(results_.begin(), results_.end(),
                       [&](const Barcode& Result) { return Overlap(Candidate, PlaceOf(Result.Area)); });
}

bool MergedResults::Covers(const Rect& Candidate) const
{
    return std::any_of(results_.begin(), results_.end(), [&](const Barcode& Result) {
        const Rect place = PlaceOf(Result.Area);
        return Candidate.Left >= place.Left && Candidate.Right <= place.Right && Candidate.Top >= place.Top &&
               Candidate.Bottom <= place.Bottom;
    });
}

void MergedResults::Add(Barcode Result)
{
    for (Barcode& found : results_) {
        const bool same = found.Type == Result.Type && found.Text == Result.Text;
        if (same && OnePlace(found, Result)) {
            found.Area = Union(found.Area, Result.Area);
            return;
        }
        if (Overlap(PlaceOf(found.Area), PlaceOf(Result.Area)) && WithAddOn(Result, found)) {
            Result.Area = Union(found.Area, Result.Area);
            found = std::move(Result);
            return;
        }
        // Another reading of a code already found is no second code: one without the add-on
        // found beside it among them.
        if (!same && Overlap(PlaceOf(found.Area), PlaceOf(Result.Area))) return;
    }
    if (!Full()) results_.push_back(std::move(Result));
}

} // namespace quintrel
