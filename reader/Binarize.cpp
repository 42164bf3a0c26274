#include "Binarize.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quintrel {
namespace {

// The luminance of each pixel of a row, whatever the format.
void RowLuminance(const ImageView& Image, std::int32_t Y, std::uint8_t* Out)
{
    const std::uint8_t* in = Image.Row(Y);
    const std::int32_t width = Image.Width();
    switch (Image.Format()) {
    case PixelFormat::Grey8: std::copy(in, in + width, Out); return;
    case PixelFormat::RGB24:
        for (std::int32_t x = 0; x < width; ++x, in += 3) Out[x] = Luminance(in[0], in[1], in[2]);
        return;
    case PixelFormat::BGR24:
        for (std::int32_t x = 0; x < width; ++x, in += 3) Out[x] = Luminance(in[2], in[1], in[0]);
        return;
    case PixelFormat::RGBA32:
        for (std::int32_t x = 0; x < width; ++x, in += 4) Out[x] = Luminance(in[0], in[1], in[2]);
        return;
    case PixelFormat::BGRA32:
        for (std::int32_t x = 0; x < width; ++x, in += 4) Out[x] = Luminance(in[2], in[1], in[0]);
        return;
    case PixelFormat::Mono1: break;
    }
    throw Error("a 1-bit picture has no grey levels to threshold");
}

struct OutputRows {
    std::unique_ptr<std::uint8_t[]> Rows;
    std::ptrdiff_t Stride = 0;
    MemoryReservation Reservation;

    void SetBar(std::int32_t X, std::int32_t Y)
    {
        Rows[static_cast<std::size_t>(Y * Stride + X / 8)] |= static_cast<std::uint8_t>(0x80u >> (X % 8));
    }
};

OutputRows NewOutput(const ImageView& Image, MemoryBudget* Budget)
{
    OutputRows out;
    out.Stride = (std::ptrdiff_t{Image.Width()} + 7) / 8;
    const auto bytes = static_cast<std::uint64_t>(out.Stride) * static_cast<std::uint64_t>(Image.Height());
    out.Reservation = ReserveMemory(Budget, bytes);
    // Zeroed: the adaptive threshold sets only the bars.
    out.Rows = std::make_unique<std::uint8_t[]>(bytes);
    return out;
}

// The grey levels of a row: a grey picture's own, or the luminance of a colour one in Scratch.
const std::uint8_t* RowLevels(const ImageView& Image, std::int32_t Y, std::vector<std::uint8_t>& Scratch)
{
    if (Image.Format() == PixelFormat::Grey8) return Image.Row(Y);
    RowLuminance(Image, Y, Scratch.data());
    return Scratch.data();
}

// The levels of a few hundred rows spread over the page are as good as all of them for
// Otsu's threshold, at a fraction of the time.
constexpr std::int32_t HistogramRows = 512;

// Each byte with its bits in the opposite order.
constexpr std::array<std::uint8_t, 256> ReversedBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k)
            if (b & (1u << k)) table[b] = static_cast<std::uint8_t>(table[b] | (0x80u >> k));
    return table;
}();

// Eight pixels a byte, the leftmost in the most significant bit: 1 for a level at or
// below the threshold (0 to 255). Sixteen levels at a time where the processor compares
// bytes in a vector: the page's one pass over every pixel is most of a grey read's time.
void PackBars(const std::uint8_t* Levels, std::int32_t Width, std::int32_t Threshold, std::uint8_t* Out)
{
    std::int32_t b = 0;
#if defined(__SSE2__)
    const __m128i threshold = _mm_set1_epi8(static_cast<char>(Threshold));
    for (; 16 * (b / 2 + 1) <= Width; b += 2) {
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Levels + 8 * b));
        const __m128i atOrBelow = _mm_cmpeq_epi8(_mm_min_epu8(levels, threshold), levels);
        const auto lanes = static_cast<unsigned>(_mm_movemask_epi8(atOrBelow));  // lane k in bit k
        Out[b] = ReversedBits[lanes & 0xFF];
        Out[b + 1] = ReversedBits[lanes >> 8];
    }
#endif
    const std::int32_t whole = Width / 8;
    for (; b < whole; ++b) {
        const std::uint8_t* eight = Levels + 8 * b;
        unsigned bits = 0;
        for (int k = 0; k < 8; ++k) bits = bits << 1 | static_cast<unsigned>(eight[k] <= Threshold);
        Out[b] = static_cast<std::uint8_t>(bits);
    }
    if (const std::int32_t rest = Width - 8 * whole; rest > 0) {
        unsigned bits = 0;
        for (std::int32_t k = 0; k < rest; ++k) bits |= static_cast<unsigned>(Levels[8 * whole + k] <= Threshold) << (7 - k);
        Out[whole] = static_cast<std::uint8_t>(bits);
    }
}

void BinarizeGlobal(const ImageView& Image, OutputRows& Out)
{
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(Image.Width()));
    std::array<std::uint64_t, 256> histogram{};
    const std::int32_t rowStep = std::max(1, Image.Height() / HistogramRows);
    for (std::int32_t y = 0; y < Image.Height(); y += rowStep) {
        const std::uint8_t* levels = RowLevels(Image, y, scratch);
        for (std::int32_t x = 0; x < Image.Width(); ++x) ++histogram[levels[x]];
    }
    const std::int32_t threshold = OtsuThreshold(histogram);
    // A picture of one grey level has no bars: its rows stay as zeroed.
    if (threshold < 0) return;
    for (std::int32_t y = 0; y < Image.Height(); ++y)
        PackBars(RowLevels(Image, y, scratch), Image.Width(), threshold, Out.Rows.get() + y * Out.Stride);
}

// Sauvola's threshold, mean * (1 + k (deviation / R - 1)): near the mean where the window
// holds both bars and paper, well below it on plain paper, so that noise stays white.
constexpr double SauvolaK = 0.2;
constexpr double SauvolaRange = 128;

// A window of about a sixteenth of the picture's longer side: several bars wide at any
// scan resolution, small beside the changes of lighting across a page.
std::int32_t WindowRadius(const ImageView& Image)
{
    return std::clamp(std::max(Image.Width(), Image.Height()) / 16, 7, 255);
}

// The darkest and lightest levels around each block of the picture, the blocks a
// quarter of the window's radius, their surroundings as far as the window reaches.
// Halfway between them is where a blurred edge between ink and paper lies, and where
// one threshold parts an evenly lit page. Sauvola's threshold follows the window's
// mean, which rises with its share of paper: beside a quiet zone it would climb above
// halfway and close the narrow spaces of a blurred code, so it is held below it.
class LocalExtremes {
public:
    LocalExtremes(const ImageView& Image, std::int32_t Radius)
        : block_(std::max(4, Radius / 4)), columns_((Image.Width() + block_ - 1) / block_),
          rows_((Image.Height() + block_ - 1) / block_), darkest_(Cells(), 255), lightest_(Cells(), 0)
    {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(Image.Width()));
        for (std::int32_t y = 0; y < Image.Height(); ++y) {
            const std::uint8_t* levels = RowLevels(Image, y, scratch);
            const std::size_t first = Cell(0, y);
            for (std::int32_t x = 0; x < Image.Width(); ++x) {
                const std::size_t cell = first + static_cast<std::size_t>(x / block_);
                darkest_[cell] = std::min(darkest_[cell], levels[x]);
                lightest_[cell] = std::max(lightest_[cell], levels[x]);
            }
        }
        const std::int32_t reach = (Radius + block_ - 1) / block_;
        Spread(darkest_, reach, [](std::uint8_t A, std::uint8_t B) { return std::min(A, B); });
        Spread(lightest_, reach, [](std::uint8_t A, std::uint8_t B) { return std::max(A, B); });
    }

    // Halfway between the darkest and lightest levels around (X, Y).
    std::int32_t Midway(std::int32_t X, std::int32_t Y) const
    {
        const std::size_t cell = Cell(X, Y);
        return (darkest_[cell] + lightest_[cell]) / 2;
    }

private:
    std::size_t Cells() const { return static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_); }
    std::size_t Cell(std::int32_t X, std::int32_t Y) const { return Block(X / block_, Y / block_); }

    std::size_t Block(std::int32_t Column, std::int32_t Row) const
    {
        return static_cast<std::size_t>(Row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(Column);
    }

    // Each block takes the extreme of the blocks within Reach of it, across then down.
    template <typename Extreme> void Spread(std::vector<std::uint8_t>& Blocks, std::int32_t Reach, Extreme Pick) const
    {
        std::vector<std::uint8_t> across(Blocks.size());
        SpreadAlong(Blocks, across, true, Reach, Pick);
        SpreadAlong(across, Blocks, false, Reach, Pick);
    }

    template <typename Extreme>
    void SpreadAlong(const std::vector<std::uint8_t>& From, std::vector<std::uint8_t>& To, bool Across,
                     std::int32_t Reach, Extreme Pick) const
    {
        const std::int32_t length = Across ? columns_ : rows_;
        for (std::int32_t row = 0; row < rows_; ++row)
            for (std::int32_t column = 0; column < columns_; ++column) {
                const std::int32_t at = Across ? column : row;
                std::uint8_t extreme = From[Block(column, row)];
                for (std::int32_t k = std::max(0, at - Reach); k <= std::min(length - 1, at + Reach); ++k)
                    extreme = Pick(extreme, From[Across ? Block(k, row) : Block(column, k)]);
                To[Block(column, row)] = extreme;
            }
    }

    std::int32_t block_;
    std::int32_t columns_;
    std::int32_t rows_;
    std::vector<std::uint8_t> darkest_;
    std::vector<std::uint8_t> lightest_;
};

// Sums over a window of rows, column by column, as the window moves down the picture.
class ColumnSums {
public:
    explicit ColumnSums(std::int32_t Width)
        : levels_(static_cast<std::size_t>(Width)), squares_(static_cast<std::size_t>(Width))
    {
    }

    void Add(const std::uint8_t* Row, std::int64_t Sign)
    {
        for (std::size_t x = 0; x < levels_.size(); ++x) {
            levels_[x] += Sign * Row[x];
            squares_[x] += Sign * Row[x] * Row[x];
        }
    }
    std::int64_t Levels(std::int32_t X) const { return levels_[static_cast<std::size_t>(X)]; }
    std::int64_t Squares(std::int32_t X) const { return squares_[static_cast<std::size_t>(X)]; }

private:
    std::vector<std::int64_t> levels_;
    std::vector<std::int64_t> squares_;
};

void BinarizeAdaptive(const ImageView& Image, OutputRows& Out)
{
    const std::int32_t width = Image.Width(), height = Image.Height(), radius = WindowRadius(Image);
    // The rows the window may hold, as luminance, in a ring.
    const std::int32_t ringRows = 2 * radius + 2;
    std::vector<std::uint8_t> ring(static_cast<std::size_t>(ringRows) * static_cast<std::size_t>(width));
    const auto ringRow = [&](std::int32_t Y) { return ring.data() + static_cast<std::size_t>(Y % ringRows) * width; };
    ColumnSums columns(width);
    const LocalExtremes extremes(Image, radius);
    std::int32_t loaded = 0;  // rows read into the ring and the sums
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t top = std::max(0, y - radius), bottom = std::min(height - 1, y + radius);
        for (; loaded <= bottom; ++loaded) {
            RowLuminance(Image, loaded, ringRow(loaded));
            columns.Add(ringRow(loaded), 1);
        }
        if (top > 0) columns.Add(ringRow(top - 1), -1);
        const std::int64_t rows = bottom - top + 1;
        // The window's sums along the row, moved one column at a time.
        std::int64_t levels = 0, squares = 0;
        for (std::int32_t x = 0; x <= std::min(width - 1, radius); ++x) {
            levels += columns.Levels(x);
            squares += columns.Squares(x);
        }
        const std::uint8_t* row = ringRow(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t left = std::max(0, x - radius), right = std::min(width - 1, x + radius);
            const auto count = static_cast<double>(rows * (right - left + 1));
            const double mean = static_cast<double>(levels) / count;
            const double deviation = std::sqrt(std::max(0.0, static_cast<double>(squares) / count - mean * mean));
            const double sauvola = mean * (1 + SauvolaK * (deviation / SauvolaRange - 1));
            if (row[x] <= std::min(sauvola, static_cast<double>(extremes.Midway(x, y)))) Out.SetBar(x, y);
            if (x + radius + 1 < width) {
                levels += columns.Levels(x + radius + 1);
                squares += columns.Squares(x + radius + 1);
            }
            if (x - radius >= 0) {
                levels -= columns.Levels(x - radius);
                squares -= columns.Squares(x - radius);
            }
        }
    }
}

} // namespace

BinarizedImage::BinarizedImage(std::unique_ptr<std::uint8_t[]> Rows, std::int32_t Width, std::int32_t Height,
                               std::ptrdiff_t Stride, MemoryReservation Reservation)
    : reservation_(std::move(Reservation)), rows_(std::move(Rows)),
      view_(rows_.get(), Width, Height, Stride, PixelFormat::Mono1, 1)
{
}

std::int32_t OtsuThreshold(const std::array<std::uint64_t, 256>& Histogram)
{
    double total = 0, levelSum = 0;
    for (std::size_t level = 0; level < Histogram.size(); ++level) {
        total += static_cast<double>(Histogram[level]);
        levelSum += static_cast<double>(level) * static_cast<double>(Histogram[level]);
    }
    double darkCount = 0, darkSum = 0, best = 0;
    std::int32_t threshold = -1;
    for (std::size_t level = 0; level + 1 < Histogram.size(); ++level) {
        darkCount += static_cast<double>(Histogram[level]);
        darkSum += static_cast<double>(level) * static_cast<double>(Histogram[level]);
        const double lightCount = total - darkCount;
        if (darkCount == 0 || lightCount == 0) continue;
        const double difference = darkSum / darkCount - (levelSum - darkSum) / lightCount;
        const double between = darkCount * lightCount * difference * difference;
        if (between > best) {
            best = between;
            threshold = static_cast<std::int32_t>(level);
        }
    }
    return threshold;
}

BinarizedImage BinarizeImage(const ImageView& Image, Binarization Method, MemoryBudget* Budget)
{
    if (Image.Format() == PixelFormat::Mono1) throw Error("a 1-bit picture has no grey levels to threshold");
    OutputRows out = NewOutput(Image, Budget);
    if (Method == Binarization::Adaptive)
        BinarizeAdaptive(Image, out);
    else
        BinarizeGlobal(Image, out);
    return BinarizedImage(std::move(out.Rows), Image.Width(), Image.Height(), out.Stride, std::move(out.Reservation));
}

} // namespace quintrel
