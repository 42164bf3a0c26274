/*
 * Rebuilds, for each band a sweep visits, what every stage of a read passes on: column counts, the
 * bar threshold, runs, the wide threshold and element classes.
 */
#include "BandTrace.h"

#include "engine/Classification.h"
#include "engine/WidthEstimation.h"

#include <cmath>

namespace quintrel::bench {

std::unique_ptr<TDIB> LoadImage(std::span<const std::uint8_t> Bmp)
{
    auto Image = std::make_unique<TDIB>();
    MemoryStream Stream(Bmp);
    Image->LoadFromStream(Stream);
    return Image;
}

std::uint8_t BlackBit(const TDIB& Image)
{
    // Any black palette index other than 1 counts black pixels as bit 0.
    return Image.BlackIndex() == 1 ? 1 : 0;
}

std::vector<TracedBand> TraceBands(const TDIB& Image, const ScanSettings& Settings)
{
    std::vector<TracedBand> Bands;
    for (const BandRows& Rows : SweptBands(Image.Height(), Settings)) {
        TracedBand Band;
        Band.Rows = Rows;
        Band.Counts.Count(Image.Rows(), BlackBit(Image), Rows.FirstRow, Rows.LastRow);
        Band.BarThreshold = static_cast<std::int32_t>(std::nearbyint(Band.Counts.Max() * 0.5));
        Band.Counts.RunLengthEncode(Band.BarThreshold, Band.Runs);
        const auto RunCount = static_cast<std::int32_t>(Band.Runs.size());
        // The wide threshold and the classification both read the runs just encoded, so this order
        // of steps is required; RunCount is taken after encoding.
        Band.WideThreshold = EstimateWideThreshold(Band.Runs.data(), RunCount);
        ClassifyElements(Band.Runs.data(), RunCount, Band.Classes, Band.WideThreshold, Band.Offsets);
        Bands.push_back(std::move(Band));
    }
    return Bands;
}

} // namespace quintrel::bench
