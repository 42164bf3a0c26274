#include "CleanRead.h"

#include "CleanDecoder.h"
#include "Turn.h"

#include <algorithm>

namespace quintrel {
namespace {

// The place a code takes: its area, one row or column at least, so that an area of no
// height still blocks and merges.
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

bool OverlapOrTouch(const Rect& A, const Rect& B)
{
    return std::max(A.Left, B.Left) <= std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) <= std::min(A.Bottom, B.Bottom);
}

Rect Union(const Rect& A, const Rect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// The results of all orientations together: a code found again where it already is,
// by another band or in another orientation, widens its area instead of repeating it.
class MergedResults {
public:
    explicit MergedResults(std::int32_t MaxCodes) : maxCodes_(static_cast<std::size_t>(MaxCodes)) {}

    bool Full() const { return results_.size() >= maxCodes_; }

    bool Blocks(const Rect& Candidate) const
    {
        return std::any_of(results_.begin(), results_.end(),
                           [&](const Barcode& Result) { return Overlap(Candidate, PlaceOf(Result.Area)); });
    }

    void Add(Barcode Result)
    {
        for (Barcode& found : results_)
            if (found.Type == Result.Type && found.Text == Result.Text &&
                OverlapOrTouch(PlaceOf(found.Area), PlaceOf(Result.Area))) {
                found.Area = Union(found.Area, Result.Area);
                return;
            }
        if (!Full()) results_.push_back(std::move(Result));
    }

    std::vector<Barcode> Take() { return std::move(results_); }

private:
    std::size_t maxCodes_;
    std::vector<Barcode> results_;
};

// The sweep of one orientation, its places turned back into the picture's.
class TurnedCollector final : public CodeCollector {
public:
    TurnedCollector(MergedResults& Results, const Turn& Orientation) : results_(Results), turn_(Orientation) {}

    bool Full() const override { return results_.Full(); }
    bool Blocks(const TRect& Candidate) const override { return results_.Blocks(turn_.ToPicture(Candidate)); }

    void Record(const DecodedCode& Code, const TRect& Area, const CodeBand& Band) override
    {
        Barcode result;
        result.Type = Code.Type;
        result.Text = Code.Data;
        result.CheckValid = Code.CheckValid;
        result.Area = turn_.ToPicture(Area);
        const CodeBand band = turn_.BandToPicture(Band);
        result.BandFirst = band.FirstRow;
        result.BandLast = band.LastRow;
        result.Orientation = turn_.Degrees();
        result.Code32 = Code.Code32;
        results_.Add(std::move(result));
    }

private:
    MergedResults& results_;
    const Turn& turn_;
};

} // namespace

std::vector<Barcode> CleanRead(const BitRows& Rows, std::uint8_t BarBit, const ReaderOptions& Options)
{
    MergedResults results(Options.MaxCodes);
    CleanDecoder decoder(Options);
    for (const std::int32_t degrees : {0, 90, 180, 270}) {
        if (!Options.Rotate.Contains(degrees) || results.Full()) continue;
        const Turn turn(degrees, Rows.Width, Rows.Height);
        const std::unique_ptr<BandSource> source = TurnedSource(Rows, BarBit, degrees);
        TurnedCollector collector(results, turn);
        SweepPicture(*source, Options.HeadSize, Options.MovingStep, decoder, collector);
    }
    return results.Take();
}

} // namespace quintrel
