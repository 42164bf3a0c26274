// Any bytes into the image unit's loader; a loaded picture then goes through every band
// operation, the band's width estimation and its classification.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "dibunit/DIB.h"
#include "engine/Classification.h"
#include "engine/WidthEstimation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

using namespace quintrel;
using quintrel::fuzz::Require;

namespace {

// Where to look, taken from the two reserved words of the file header, which the
// loader does not examine: a band of up to 257 rows and a span of a row.
struct Probe {
    std::int32_t FirstRow;
    std::int32_t LastRow;
    std::int32_t SpanStart;
    std::int32_t SpanCount;
};

Probe ProbeOf(const TDIB& Image)
{
    const std::int32_t reservedA = Image.FileHeader.bfReserved1;
    const std::int32_t reservedB = Image.FileHeader.bfReserved2;
    const std::int32_t rowBits = 8 * Image.RowBytes;
    Probe probe{};
    probe.FirstRow = reservedA % Image.Height();
    probe.LastRow = std::min(Image.Height() - 1, probe.FirstRow + reservedB % 257);
    if (rowBits > 0) {
        probe.SpanStart = reservedA % rowBits;
        probe.SpanCount = 1 + reservedB % (rowBits - probe.SpanStart);
    }
    return probe;
}

// The harness's own loops over every column are left out of the coverage the fuzzer
// steers by: tracing their comparisons cost most of a run, and found nothing.
#define QUINTREL_HARNESS_ONLY __attribute__((no_sanitize("coverage")))

QUINTREL_HARNESS_ONLY void CheckSpanCounts(const TDIB& Image, const Probe& Where)
{
    if (Image.RowBytes == 0) return;
    for (std::int32_t y = Where.FirstRow; y <= Where.LastRow; ++y) {
        const std::int32_t bits = Image.CountSpanBits(Where.SpanStart, y, Where.SpanCount);
        Require(bits >= 0 && bits <= Where.SpanCount, "CountSpanBits within the span");
    }
}

void CheckPixels(TDIB& Image)
{
    static_cast<void>(Image.BlackIndex());
    if (!Image.HasPixelRoutines() || Image.Width() == 0) return;
    const std::int32_t right = Image.Width() - 1;
    const std::int32_t bottom = Image.Height() - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
        const std::uint32_t value = Image.ReadPixel(x, y);
        Image.WritePixel(x, y, static_cast<std::int32_t>(value));
        Require(Image.ReadPixel(x, y) == value, "a pixel written back reads the same");
    }
}

// The band's elements as the scan driver builds them, with what must hold between them.
QUINTREL_HARNESS_ONLY void CheckBandElements(const TDIB& Image, const Probe& Where)
{
    ColumnHistogram ones;
    ColumnHistogram zeros;
    Image.BuildColumnHistogram(1, Where.FirstRow, Where.LastRow, ones);
    Image.BuildColumnHistogram(0, Where.FirstRow, Where.LastRow, zeros);
    const std::int32_t bandRows = Where.LastRow - Where.FirstRow + 1;
    Require(ones.size() == 8 * static_cast<std::size_t>(Image.RowBytes), "a count per bit of a row");
    for (std::size_t c = 0; c < ones.size(); ++c)
        Require(ones[c] + zeros[c] == bandRows, "both bit values add up to the band's rows");

    const auto width = static_cast<std::int32_t>(std::min<std::size_t>(Image.Width(), ones.size()));
    if (width == 0) return;
    const std::int32_t maxCount = HistogramMax(ones.data(), width);
    Require(maxCount >= 0 && maxCount <= bandRows, "the largest count is a count of rows");
    Binarize(ones.data(), width, (maxCount + 1) / 2);
    RunList runs;
    RunLengthEncode(ones.data(), width, runs);
    std::int64_t covered = 0;
    for (const std::int32_t run : runs) covered += run < 0 ? -std::int64_t{run} : run;
    Require(covered == width, "the runs cover the band's width");

    const auto runCount = static_cast<std::int32_t>(runs.size());
    const std::int32_t wide = EstimateWideThreshold(runs.data(), runCount);
    Require(wide >= 1 && wide <= 47, "the wide threshold lies in 1..47");
    std::vector<std::uint8_t> classes;
    std::vector<std::int32_t> offsets;
    ClassifyElements(runs.data(), runCount, classes, wide, offsets);
    Require(classes.size() == runs.size() && offsets.size() == runs.size(), "one class and offset per run");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Require(classes[i] <= 5 && (classes[i] % 2 == 0) == (runs[i] > 0), "a class of the run's kind");
        Require(offsets[i] >= 0 && offsets[i] < width, "an element begins inside the picture");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::span<const std::uint8_t> bytes(Data, Size);
    if (fuzz::AnnouncesHugeFile(bytes)) return 0;
    MemoryStream stream(bytes);
    TDIB image;
    try {
        image.LoadFromStream(stream);
    } catch (const Exception&) {
        Require(image.RowTable == nullptr && image.Memory == nullptr, "a rejected stream leaves the image empty");
        return 0;
    }
    Require(image.Height() > 0 && image.Width() >= 0 && image.LockCount == 1, "a loaded image has rows");
    const Probe where = ProbeOf(image);
    CheckSpanCounts(image, where);
    CheckPixels(image);
    CheckBandElements(image, where);
    return 0;
}
