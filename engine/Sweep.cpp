/*
 * Moves a band of rows down a 1-bit picture and turns each band into decoded codes. SweepPicture
 * picks the band centres and calls SweepBand. SweepBand has BuildBandElements run-length encode
 * the band's column counts, classify the runs and list the separators. The decoder then splits the
 * band into segments and decodes each one, while the collector decides which candidates to skip
 * and keeps the codes. One BandElements is refilled for every band, and the collector's Full check
 * is made before each band and each candidate.
 */
#include "Sweep.h"

#include "Classification.h"
#include "ElementClass.h"
#include "WidthEstimation.h"

#include <algorithm>
#include <cmath>

namespace quintrel {
namespace {

// Half the band's largest count, a tie going to the even neighbour.
std::int32_t BarThreshold(std::int32_t MaxCount) { return static_cast<std::int32_t>(std::nearbyint(MaxCount * 0.5)); }

// The extra-wide elements: quiet zones and blobs, which bound the candidates.
void CollectSeparators(const std::vector<std::uint8_t>& Classes, std::vector<std::int32_t>& Separators)
{
    Separators.clear();
    for (std::size_t i = 0; i < Classes.size(); ++i)
        if (Classes[i] < ecWideBar) Separators.push_back(static_cast<std::int32_t>(i));
}

} // namespace

void CandidateDecoder::Segments(const BandElements& Band, std::vector<CandidateSegment>& Out) const
{
    Out.clear();
    // The k + 1 test keeps the loop from running with fewer than two separators. Separators 2 and
    // 11 give 11 - 2 + 1 = 10 elements and make a segment; separators 2 and 10 do not.
    for (std::size_t k = 0; k + 1 < Band.Separators.size(); ++k)
        if (Band.Separators[k + 1] - Band.Separators[k] + 1 >= MinSegmentElements)
            Out.push_back({Band.Separators[k], Band.Separators[k + 1]});
}

void CountBandRuns(const BitRows& Rows, std::uint8_t BarBit, std::int32_t FirstRow, std::int32_t LastRow,
                   BandCounts& Counts, RunList& Runs)
{
    Counts.Count(Rows, BarBit, FirstRow, LastRow);
    // The threshold comes from this band's own largest column count: a largest count of 7 gives
    // 3.5, which rounds to 4, and a largest count of 5 gives 2.5, which rounds to 2.
    Counts.RunLengthEncode(BarThreshold(Counts.Max()), Runs);
}

void MonoBandSource::BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs)
{
    CountBandRuns(rows_, barBit_, FirstRow, LastRow, counts_, Runs);
}

VerticalExtent MonoBandSource::MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const
{
    return quintrel::MeasureCodeArea(rows_, barBit_, Left, Right, CentreRow);
}

bool BuildBandElements(BandSource& Source, std::int32_t FirstRow, std::int32_t LastRow, BandElements& Band)
{
    Source.BandRuns(FirstRow, LastRow, Band.Runs);
    // The bands between lines of print end here.
    if (Band.Runs.size() < static_cast<std::size_t>(MinSegmentElements)) return false;
    const auto RunCount = static_cast<std::int32_t>(Band.Runs.size());
    // The wide threshold is estimated from this band's runs alone, so each band follows the bar
    // widths it actually holds.
    ClassifyElements(Band.Runs.data(), RunCount, Band.Classes, EstimateWideThreshold(Band.Runs.data(), RunCount),
                     Band.Offsets);
    CollectSeparators(Band.Classes, Band.Separators);
    return true;
}

void SweepBand(BandSource& Source, std::int32_t Centre, std::int32_t HeadSize, BandElements& Band,
               CandidateDecoder& Decoder, CodeCollector& Codes)
{
    // HeadSize 3 and Centre 35 give rows 32 to 38.
    const CodeBand Rows{Centre - HeadSize, Centre + HeadSize};
    if (!BuildBandElements(Source, Rows.FirstRow, Rows.LastRow, Band)) return;

    Decoder.Segments(Band, Band.Candidates);
    for (const auto [Opening, Closing] : Band.Candidates) {
        // Checked again for each candidate, so nothing more is decoded once the collector fills
        // partway through a band.
        if (Codes.Full()) return;
        const TRect Candidate{Band.Offsets[static_cast<std::size_t>(Opening)], Rows.FirstRow,
                              Band.Offsets[static_cast<std::size_t>(Closing)], Rows.LastRow};
        // The test runs before decoding, so a code already found in an earlier band is not decoded
        // again. The rectangle runs from the opening separator's column to the closing one's and
        // spans the band's rows.
        if (Codes.Blocks(Candidate)) continue;

        const CandidateOutcome Outcome = Decoder.Decode(Band, Opening, Closing, Source.Width());
        const DecodedCode* Code = std::get_if<DecodedCode>(&Outcome);
        // A failure is dropped here without notice. So is an empty text, which is what
        // WindowDecoder returns for an unknown symbology.
        if (Code == nullptr || Code->Data.empty()) continue;
        // The recorded area takes its columns from the decoded guard patterns and its rows from
        // how far the bars reach around the centre, not from the band.
        const VerticalExtent Extent = Source.MeasureCodeArea(Code->Left, Code->Right, Centre);
        Codes.Record(*Code, {Code->Left, Extent.Top, Code->Right, Extent.Bottom}, Rows);
    }
}

void SweepPicture(BandSource& Source, std::int32_t HeadSize, std::int32_t MovingStep, CandidateDecoder& Decoder,
                  CodeCollector& Codes)
{
    // The window never allows it, but a step that does not move would never end.
    if (MovingStep < 1) throw Exception("Invalid moving step");
    BandElements Band;
    // 64 bits: the centre may step past the last band without wrapping.
    const std::int64_t End = std::int64_t{Source.Height()} - HeadSize;
    // Example: Height 100, HeadSize 3 and MovingStep 32 give centres 3, 35 and 67. The next
    // centre, 99, is not below 97, so the last band is rows 64 to 70.
    for (std::int64_t Centre = HeadSize; Centre < End; Centre += MovingStep) {
        if (Codes.Full()) return;
        SweepBand(Source, static_cast<std::int32_t>(Centre), HeadSize, Band, Decoder, Codes);
    }
}

} // namespace quintrel
