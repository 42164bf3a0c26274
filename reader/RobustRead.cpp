#include "RobustRead.h"

#include "CleanDecoder.h"
#include "MergedResults.h"
#include "MonoPicture.h"
#include "RobustCode.h"
#include "Turn.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace quintrel {
namespace {

// Bands of seven rows every ten rows: a code of fifteen rows holds six rows of one band
// at least, a majority of its seven.
constexpr std::int32_t BandHalfHeight = 3;
constexpr std::int32_t BandStep = 10;
// A picture shorter than this, a strip cut across a code, has a band centred on every
// row, cut to the picture: bands BandStep apart would leave most of its rows unread.
constexpr std::int32_t ShortPicture = 3 * BandStep;

// A guard's columns on the band, a few pixels of its quiet zone with them so that the
// traced rows are held at the code's edge.
constexpr std::int32_t QuietColumns = 3;

// The result of a traced code under the reading the types give it; nothing when none fits.
std::optional<Barcode> ResultOf(const TracedCode& Traced, const GuardHit& Hit, const Turn& Orientation,
                                BarcodeTypes Types)
{
    const std::optional<LineCode> asked = Hit.Unit != nullptr ? Hit.Unit->AsAsked(Traced.Code, Types) : Traced.Code;
    if (!asked) return std::nullopt;
    DecodedCode decoded = DecodedOf(*asked, Traced.Area.Left, Traced.Area.Right);
    if (decoded.Type == BarcodeType::Code39) {
        std::optional<DecodedCode> reading = ReadCode39Text(std::move(decoded), Types);
        if (!reading) return std::nullopt;
        decoded = std::move(*reading);
    }
    return ResultInPicture(std::move(decoded), Orientation, Traced.Area, Traced.Band);
}

CodeLengths LengthsOf(const GuardHit& Hit, const ReaderOptions& Options)
{
    if (Hit.Unit != nullptr) return Hit.Unit->Lengths(Options);
    return {Options.LeastLength(IsCode39(Hit.Kind) ? BarcodeType::Code39 : BarcodeType::I2of5), Options.MaxLen};
}

// The elements of the band FirstRow..LastRow: from the grey levels of its rows when the
// picture has them, each column against the ink around it, so that blur and noise do not
// decide them as thresholding the picture to one bit does; from the runs of the 1-bit
// picture's Source otherwise. The band runs from border to border, both ends open.
LineElements BandLine(const FramePixels& Frame, BandSource* Source, std::int32_t FirstRow, std::int32_t LastRow,
                      RunList& Runs, std::vector<float>& Ink)
{
    LineElements line;
    if (Source != nullptr) {
        Source->BandRuns(FirstRow, LastRow, Runs);
        line = LineElements::FromRuns(Runs);
    } else {
        Frame.BandInk(FirstRow, LastRow, 0, Frame.Width(), Ink);
        CentreOnLocalInk(Ink);
        line = LineElements::FromProfile(Ink, 0);
    }
    line.OpenEnds(true, true);
    return line;
}

TRect Clipped(TRect Area, const FramePixels& Frame)
{
    Area.Left = std::clamp(Area.Left, 0, Frame.Width());
    Area.Right = std::clamp(Area.Right, 0, Frame.Width());
    Area.Top = std::clamp(Area.Top, 0, Frame.Height());
    Area.Bottom = std::clamp(Area.Bottom, 0, Frame.Height());
    return Area;
}

// One of the two orientations whose codes a sweep's bands hold: the picture as the band
// source turns it, or turned a half further, whose rows are the same rows read backwards,
// from the bottom up.
struct Facing {
    FramePixels Frame;
    Turn Orientation;
    bool HalfTurned;
};

// Reads the codes whose guards the band centred on Row holds, in one facing; Reversed is
// the band read backwards.
void ReadBand(const Facing& Side, const LineElements& Band, const LineElements& Reversed, std::int32_t Row,
              const ReaderOptions& Options, std::span<const SymbologyUnit* const> Units, MergedResults& Results,
              std::vector<GuardHit>& Hits)
{
    const LineElements& line = Side.HalfTurned ? Reversed : Band;
    const std::int32_t row = Side.HalfTurned ? Side.Frame.Height() - 1 - Row : Row;
    FindGuards(line, Side.HalfTurned ? Band : Reversed, Options.Types.Contains(BarcodeType::I2of5),
               AsksCode39Bars(Options.Types), Units, Hits);
    for (const GuardHit& hit : Hits) {
        const auto quiet = static_cast<std::int32_t>(hit.QuietEdge);
        const auto inner = static_cast<std::int32_t>(hit.InnerEdge);
        // A guard on a code already found: the code's area holds the guard's bars.
        const TRect guard{std::min(quiet, inner), row - BandHalfHeight, std::max(quiet, inner), row + BandHalfHeight + 1};
        if (Results.Blocks(Side.Orientation.ToPicture(guard))) continue;
        const std::int32_t left = std::max(0, std::min(quiet, inner) - (AtStop(hit.Kind) ? 0 : QuietColumns));
        const std::int32_t right =
            std::min(Side.Frame.Width(), std::max(quiet, inner) + (AtStop(hit.Kind) ? QuietColumns : 0));
        const std::optional<BarAxis> axis = TraceBars(Side.Frame, line, row, left, right);
        if (!axis) continue;
        std::optional<TracedCode> traced = ReadAtGuard(Side.Frame, hit, row, *axis, LengthsOf(hit, Options));
        if (!traced) continue;
        traced->Area = Clipped(traced->Area, Side.Frame);
        if (std::optional<Barcode> result = ResultOf(*traced, hit, Side.Orientation, Options.Types))
            Results.Add(std::move(*result));
        if (Results.Full()) return;
    }
}

// Moves the band down the picture as Frame shows it, each band read in every facing;
// Source counts the bands of a 1-bit picture and is null for a grey one.
void Sweep(const FramePixels& Frame, BandSource* Source, std::span<const Facing> Facings,
           const ReaderOptions& Options, MergedResults& Results)
{
    const std::vector<const SymbologyUnit*> units = UnitsFor(Options.Types);
    RunList runs;
    std::vector<float> ink;
    std::vector<GuardHit> hits;
    const bool everyRow = Frame.Height() < ShortPicture;
    const std::int32_t step = everyRow ? 1 : BandStep;
    const std::int32_t last = everyRow ? Frame.Height() - 1 : Frame.Height() - 1 - BandHalfHeight;
    for (std::int32_t row = everyRow ? 0 : BandHalfHeight; row <= last; row += step) {
        const LineElements band = BandLine(Frame, Source, std::max(0, row - BandHalfHeight),
                                           std::min(Frame.Height() - 1, row + BandHalfHeight), runs, ink);
        const LineElements reversed = band.Reversed();
        for (const Facing& side : Facings) {
            if (Results.Full()) return;
            ReadBand(side, band, reversed, row, Options, units, Results, hits);
        }
    }
}

} // namespace

std::vector<Barcode> RobustRead(const ImageView& Picture, const ReaderOptions& Options)
{
    const bool mono = Picture.Format() == PixelFormat::Mono1;
    MergedResults results(Options.MaxCodes);
    // Upright and upside down share their bands, and so do the quarter turns either way.
    for (const std::int32_t quarter : {0, 90}) {
        std::vector<Facing> facings;
        for (const bool halfTurned : {false, true}) {
            const std::int32_t degrees = quarter + (halfTurned ? 180 : 0);
            if (Options.Rotate.Contains(degrees))
                facings.push_back({FramePixels(Picture, degrees), Turn(degrees, Picture.Width(), Picture.Height()),
                                   halfTurned});
        }
        if (facings.empty() || results.Full()) continue;
        const std::unique_ptr<BandSource> source =
            mono ? TurnedSource(RowsOfView(Picture), Picture.BarBit(), quarter) : nullptr;
        Sweep(FramePixels(Picture, quarter), source.get(), facings, Options, results);
    }
    return results.Take();
}

} // namespace quintrel
