#include "Turn.h"

#include "BitColumns.h"

#include <algorithm>

namespace quintrel {
namespace {

// The picture upside down: its rows from the bottom up, each read from right to left.
class HalfTurnSource final : public BandSource {
public:
    HalfTurnSource(const BitRows& Rows, std::uint8_t BarBit) : inner_(Flipped(Rows), BarBit) {}

    std::int32_t Width() const override { return inner_.Width(); }
    std::int32_t Height() const override { return inner_.Height(); }

    void BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs) override
    {
        inner_.BandRuns(FirstRow, LastRow, Runs);
        std::reverse(Runs.begin(), Runs.end());
    }

    // The columns from Left to Right (Right counted unless it is past the last column)
    // lie mirrored in the rows as stored.
    VerticalExtent MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const override
    {
        const std::int32_t last = Width() - 1;
        return inner_.MeasureCodeArea(last - std::min(Right, last), last - Left, CentreRow);
    }

private:
    static BitRows Flipped(BitRows Rows)
    {
        Rows.Top = Rows.Row(Rows.Height - 1);
        Rows.Stride = -Rows.Stride;
        return Rows;
    }

    MonoBandSource inner_;
};

// The picture turned a quarter either way: a row of the turned picture is a column of
// the picture, read from the bottom up at 90 degrees and from the top down at 270. The
// columns a band covers are gathered into rows of their own, a band at a time.
class QuarterTurnSource final : public BandSource {
public:
    QuarterTurnSource(const BitRows& Rows, std::uint8_t BarBit, bool Clockwise)
        : rows_(Rows), barBit_(BarBit), clockwise_(Clockwise)
    {
    }

    std::int32_t Width() const override { return rows_.Height; }
    std::int32_t Height() const override { return rows_.Width; }

    void BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs) override
    {
        const std::int32_t first = std::min(ColumnOf(FirstRow), ColumnOf(LastRow));
        strip_.Gather(rows_, first, LastRow - FirstRow + 1);
        CountBandRuns(strip_.Rows(), barBit_, 0, LastRow - FirstRow, counts_, Runs);
        if (clockwise_) std::reverse(Runs.begin(), Runs.end());
    }

    VerticalExtent MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const override
    {
        const std::int32_t last = Width() - 1;
        const std::int32_t right = std::min(Right, last);
        const std::int32_t firstRow = clockwise_ ? last - right : Left;
        const std::int32_t lastRow = clockwise_ ? last - Left : right;
        const std::int32_t count = lastRow - firstRow + 1;
        const auto blackCount = [&](std::int32_t TurnedRow) {
            const std::int32_t setBits = CountColumnBits(rows_, ColumnOf(TurnedRow), firstRow, lastRow);
            return barBit_ == 1 ? setBits : count - setBits;
        };
        return WalkCodeExtent(CentreRow, Height(), blackCount);
    }

private:
    std::int32_t ColumnOf(std::int32_t TurnedRow) const { return clockwise_ ? TurnedRow : rows_.Width - 1 - TurnedRow; }

    BitRows rows_;
    std::uint8_t barBit_;
    bool clockwise_;
    ColumnStrip strip_;
    BandCounts counts_;
};

// Measures a code from the row of its band nearest the centre that crosses its bars: a
// band centred just above or below a code still gives the code its own rows, so that a
// code found again by another band or turn lands on the same place and merges with it.
class BarsCentredSource final : public BandSource {
public:
    explicit BarsCentredSource(std::unique_ptr<BandSource> Inner) : inner_(std::move(Inner)) {}

    std::int32_t Width() const override { return inner_->Width(); }
    std::int32_t Height() const override { return inner_->Height(); }

    void BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs) override
    {
        band_ = {FirstRow, LastRow};
        inner_->BandRuns(FirstRow, LastRow, Runs);
    }

    VerticalExtent MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const override
    {
        const std::int32_t reach = std::max(CentreRow - band_.FirstRow, band_.LastRow - CentreRow);
        for (std::int32_t distance = 0; distance <= reach; ++distance)
            for (const std::int32_t row : {CentreRow - distance, CentreRow + distance})
                if (row >= band_.FirstRow && row <= band_.LastRow)
                    if (const VerticalExtent extent = inner_->MeasureCodeArea(Left, Right, row); extent.Bottom > extent.Top)
                        return extent;
        return inner_->MeasureCodeArea(Left, Right, CentreRow);
    }

private:
    std::unique_ptr<BandSource> inner_;
    CodeBand band_;
};

std::unique_ptr<BandSource> TurnedRows(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Degrees)
{
    switch (Degrees) {
    case 90: return std::make_unique<QuarterTurnSource>(Rows, BarBit, true);
    case 180: return std::make_unique<HalfTurnSource>(Rows, BarBit);
    case 270: return std::make_unique<QuarterTurnSource>(Rows, BarBit, false);
    default: return std::make_unique<MonoBandSource>(Rows, BarBit);
    }
}

} // namespace

Rect Turn::ToPicture(const TRect& T) const
{
    switch (degrees_) {
    case 90: return {T.Top, height_ - T.Right, T.Bottom, height_ - T.Left};
    case 180: return {width_ - T.Right, height_ - T.Bottom, width_ - T.Left, height_ - T.Top};
    case 270: return {width_ - T.Bottom, T.Left, width_ - T.Top, T.Right};
    default: return {T.Left, T.Top, T.Right, T.Bottom};
    }
}

CodeBand Turn::BandToPicture(const CodeBand& B) const
{
    switch (degrees_) {
    case 180: return {height_ - 1 - B.LastRow, height_ - 1 - B.FirstRow};
    case 270: return {width_ - 1 - B.LastRow, width_ - 1 - B.FirstRow};
    default: return B;
    }
}

Barcode ResultInPicture(DecodedCode Code, const Turn& Orientation, const TRect& Area, const CodeBand& Band)
{
    Barcode result;
    result.Type = Code.Type;
    result.Text = std::move(Code.Data);
    result.Raw = std::move(Code.Raw);
    result.CheckValid = Code.CheckValid;
    result.Area = Orientation.ToPicture(Area);
    const CodeBand band = Orientation.BandToPicture(Band);
    result.BandFirst = band.FirstRow;
    result.BandLast = band.LastRow;
    result.Orientation = Orientation.Degrees();
    result.Code32 = std::move(Code.Code32);
    result.Readings = std::move(Code.Readings);
    result.Hri = std::move(Code.Hri);
    return result;
}

std::unique_ptr<BandSource> TurnedSource(const BitRows& Rows, std::uint8_t BarBit, std::int32_t Degrees)
{
    return std::make_unique<BarsCentredSource>(TurnedRows(Rows, BarBit, Degrees));
}

} // namespace quintrel
