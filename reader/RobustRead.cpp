#include "RobustRead.h"

#include "CleanDecoder.h"
#include "MergedResults.h"
#include "RobustCode.h"
#include "Turn.h"

#include <algorithm>
#include <memory>

namespace quintrel {
namespace {

// Bands of seven rows every ten rows: a code of fifteen rows holds six rows of one band
// at least, a majority of its seven.
constexpr std::int32_t BandHalfHeight = 3;
constexpr std::int32_t BandStep = 10;

// A guard's columns on the band, a few pixels of its quiet zone with them so that the
// traced rows are held at the code's edge.
constexpr std::int32_t QuietColumns = 3;

bool AsksCode39(BarcodeTypes Types)
{
    return Types.Contains(BarcodeType::Code39) || Types.Contains(BarcodeType::Pharma) ||
           Types.Contains(BarcodeType::Code39Ascii) || Types.Contains(BarcodeType::Pzn);
}

// The result of a traced code under the reading the types give it; nothing when none fits.
std::optional<Barcode> ResultOf(const TracedCode& Traced, const Turn& Orientation, BarcodeTypes Types)
{
    DecodedCode decoded{Traced.Area.Left, Traced.Area.Right, Traced.Code.Text, Traced.Code.CheckValid,
                        Traced.Code.Bars, {}};
    if (decoded.Type == BarcodeType::Code39) {
        std::optional<DecodedCode> reading = ReadCode39Text(std::move(decoded), Types);
        if (!reading) return std::nullopt;
        decoded = std::move(*reading);
    }
    Barcode result;
    result.Type = decoded.Type;
    result.Text = decoded.Data;
    result.CheckValid = decoded.CheckValid;
    result.Area = Orientation.ToPicture(Traced.Area);
    const CodeBand band = Orientation.BandToPicture(Traced.Band);
    result.BandFirst = band.FirstRow;
    result.BandLast = band.LastRow;
    result.Orientation = Orientation.Degrees();
    result.Code32 = decoded.Code32;
    return result;
}

// The elements of the band FirstRow..LastRow: from the grey levels of its rows when the
// picture has them, each column against the ink around it, so that blur and noise do not
// decide them as thresholding the picture to one bit does; from its 1-bit runs otherwise.
LineElements BandLine(const FramePixels& Frame, BandSource& Source, std::int32_t FirstRow, std::int32_t LastRow,
                      RunList& Runs, std::vector<float>& Ink)
{
    if (!Frame.HasGrey()) {
        Source.BandRuns(FirstRow, LastRow, Runs);
        return LineElements::FromRuns(Runs);
    }
    Frame.BandInk(FirstRow, LastRow, 0, Frame.Width(), Ink);
    CentreOnLocalInk(Ink);
    return LineElements::FromProfile(Ink, 0);
}

TRect Clipped(TRect Area, const FramePixels& Frame)
{
    Area.Left = std::clamp(Area.Left, 0, Frame.Width());
    Area.Right = std::clamp(Area.Right, 0, Frame.Width());
    Area.Top = std::clamp(Area.Top, 0, Frame.Height());
    Area.Bottom = std::clamp(Area.Bottom, 0, Frame.Height());
    return Area;
}

void SweepOrientation(const FramePixels& Frame, BandSource& Source, const Turn& Orientation,
                      const ReaderOptions& Options, MergedResults& Results)
{
    const bool i2of5 = Options.Types.Contains(BarcodeType::I2of5);
    const bool code39 = AsksCode39(Options.Types);
    const CodeLengths lengths{Options.MinLen, Options.MaxLen};
    RunList runs;
    std::vector<float> ink;
    std::vector<GuardHit> hits;
    for (std::int32_t row = BandHalfHeight; row + BandHalfHeight < Source.Height(); row += BandStep) {
        if (Results.Full()) return;
        const LineElements band = BandLine(Frame, Source, row - BandHalfHeight, row + BandHalfHeight, runs, ink);
        FindGuards(band, i2of5, code39, hits);
        for (const GuardHit& hit : hits) {
            const auto quiet = static_cast<std::int32_t>(hit.QuietEdge);
            const auto inner = static_cast<std::int32_t>(hit.InnerEdge);
            // A guard on a code already found: the code's area holds the guard's bars.
            const TRect guard{std::min(quiet, inner), row - BandHalfHeight, std::max(quiet, inner), row + BandHalfHeight + 1};
            if (Results.Blocks(Orientation.ToPicture(guard))) continue;
            const std::int32_t left = std::max(0, std::min(quiet, inner) - (AtStop(hit.Kind) ? 0 : QuietColumns));
            const std::int32_t right =
                std::min(Source.Width(), std::max(quiet, inner) + (AtStop(hit.Kind) ? QuietColumns : 0));
            const std::optional<BarAxis> axis = TraceBars(Frame, band, row, left, right);
            if (!axis) continue;
            std::optional<TracedCode> traced = ReadAtGuard(Frame, hit, row, *axis, lengths);
            if (!traced) continue;
            traced->Area = Clipped(traced->Area, Frame);
            if (std::optional<Barcode> result = ResultOf(*traced, Orientation, Options.Types))
                Results.Add(std::move(*result));
            if (Results.Full()) return;
        }
    }
}

} // namespace

std::vector<Barcode> RobustRead(const ImageView& Picture, const BitRows& Rows, std::uint8_t BarBit,
                                const ReaderOptions& Options)
{
    MergedResults results(Options.MaxCodes);
    for (const std::int32_t degrees : {0, 90, 180, 270}) {
        if (!Options.Rotate.Contains(degrees) || results.Full()) continue;
        const FramePixels frame(Picture, Rows, BarBit, degrees);
        const Turn orientation(degrees, Rows.Width, Rows.Height);
        const std::unique_ptr<BandSource> source = TurnedSource(Rows, BarBit, degrees);
        SweepOrientation(frame, *source, orientation, Options, results);
    }
    return results.Take();
}

} // namespace quintrel
