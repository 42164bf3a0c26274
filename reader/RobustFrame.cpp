#include "RobustFrame.h"

#include "MonoPicture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace quintrel {
namespace {

// Paper and ink in a grey profile: levels that a tenth of the samples lie beyond, so that
// noise and specks do not set them.
constexpr float PaperQuantile = 0.1f;
constexpr float InkQuantile = 0.9f;
// Ink is told from paper around each sample of a band over three blocks of this many
// samples: wider than a wide bar and a wide space together at any module a page holds.
constexpr std::size_t InkBlock = 16;
// Less difference than this between the most and the least ink is paper and its grain.
constexpr float LeastPrintContrast = 0.15f;

// Bytes a word holds.
constexpr std::int32_t WordBytes = 8;

// The sum of Count bytes from Level on, Count at most a word's: the word loaded at once and
// its bytes added within it. A quarter turn's band adds a few bytes of every row of the
// picture, where a loop would spend more on itself than on the bytes. The word must lie in
// the row.
std::int32_t SumOfFewBytes(const std::uint8_t* Level, std::int32_t Count)
{
    std::uint64_t word = 0;
    std::memcpy(&word, Level, sizeof word);
    if (Count < WordBytes) {
        const auto bits = static_cast<unsigned>(8 * Count);
        // The first bytes in memory: the low end of a little-endian word, the high end otherwise.
        word &= std::endian::native == std::endian::little ? (std::uint64_t{1} << bits) - 1 : ~(~std::uint64_t{0} >> bits);
    }
    // Pairs of bytes into four 16-bit lanes, then the lanes into the top one.
    word = (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
    return static_cast<std::int32_t>((word * 0x0001000100010001ull) >> 48);
}

} // namespace

FramePixels::FramePixels(const ImageView& Picture, std::int32_t Degrees)
    : barBit_(Picture.BarBit()), grey_(Picture.Format() == PixelFormat::Mono1 ? nullptr : &Picture),
      width_(Degrees == 90 || Degrees == 270 ? Picture.Height() : Picture.Width()),
      height_(Degrees == 90 || Degrees == 270 ? Picture.Width() : Picture.Height())
{
    if (grey_ == nullptr) {
        rows_ = RowsOfView(Picture);
    } else {
        pixelBytes_ = BitsPerPixel(Picture.Format()) / 8;
        const PixelFormat format = Picture.Format();
        if (format == PixelFormat::RGB24 || format == PixelFormat::RGBA32) channels_ = {0, 1, 2};
        if (format == PixelFormat::BGR24 || format == PixelFormat::BGRA32) channels_ = {2, 1, 0};
    }
    // Turned clockwise by 90, the turned picture's row Y is the picture's column Y, read
    // from the bottom up; by 270, from the top down; by 180, everything runs backwards.
    switch (Degrees) {
    case 90:
        columnX_ = 0, columnY_ = 1, columnOrigin_ = 0;
        rowX_ = -1, rowY_ = 0, rowOrigin_ = Picture.Height() - 1;
        break;
    case 180:
        columnX_ = -1, columnY_ = 0, columnOrigin_ = Picture.Width() - 1;
        rowX_ = 0, rowY_ = -1, rowOrigin_ = Picture.Height() - 1;
        break;
    case 270:
        columnX_ = 0, columnY_ = -1, columnOrigin_ = Picture.Width() - 1;
        rowX_ = 1, rowY_ = 0, rowOrigin_ = 0;
        break;
    default: break;
    }
}

bool FramePixels::IsInk(float X, float Y, float Threshold) const
{
    if (X < 0 || Y < 0 || X >= static_cast<float>(width_) || Y >= static_cast<float>(height_)) return false;
    return PixelInk(static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)) > Threshold;
}

void FramePixels::AddLine(float X, float Y, float StepX, float StepY, std::span<float> Profile) const
{
    const auto count = static_cast<std::int32_t>(Profile.size());
    const auto width = static_cast<float>(width_);
    const auto height = static_cast<float>(height_);
    for (std::int32_t i = 0; i < count; ++i) {
        const float x = X + static_cast<float>(i) * StepX;
        const float y = Y + static_cast<float>(i) * StepY;
        if (!(x >= 0 && y >= 0 && x < width && y < height)) continue;
        // Inside the picture the coordinates are positive: truncation is the floor.
        Profile[static_cast<std::size_t>(i)] += PixelInk(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
}

void FramePixels::BandInk(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Left, std::int32_t Count,
                          std::vector<float>& Profile) const
{
    std::vector<std::int32_t> sums(static_cast<std::size_t>(Count), 0);
    if (rowX_ == 0 && pixelBytes_ == 1) {
        // Grey rows of the picture: bytes added as they lie, forwards or backwards.
        for (std::int32_t y = FirstRow; y <= LastRow; ++y) {
            const std::uint8_t* level = grey_->Row(rowY_ * y + rowOrigin_) + columnX_ * Left + columnOrigin_;
            std::int32_t* sum = sums.data();
            if (columnX_ > 0)
                for (std::int32_t i = 0; i < Count; ++i) sum[i] += level[i];
            else
                for (std::int32_t i = 0; i < Count; ++i) sum[i] += level[-i];
        }
    } else if (rowX_ == 0) {
        // The band's rows are rows of the picture: each added column by column.
        for (std::int32_t y = FirstRow; y <= LastRow; ++y) {
            const std::int32_t row = rowY_ * y + rowOrigin_;
            for (std::int32_t i = 0; i < Count; ++i)
                sums[static_cast<std::size_t>(i)] += PictureLevel(columnX_ * (Left + i) + columnOrigin_, row);
        }
    } else {
        // The band's rows are columns of the picture: each of its columns a row of the picture.
        const std::int32_t first = std::min(columnY_ * FirstRow, columnY_ * LastRow) + columnOrigin_;
        const std::int32_t last = std::max(columnY_ * FirstRow, columnY_ * LastRow) + columnOrigin_;
        for (std::int32_t i = 0; i < Count; ++i) {
            const std::int32_t row = rowX_ * (Left + i) + rowOrigin_;
            std::int32_t sum = 0;
            if (pixelBytes_ == 1) {
                const std::uint8_t* level = grey_->Row(row);
                if (last - first < WordBytes && first + WordBytes <= grey_->Width())
                    sum = SumOfFewBytes(level + first, last - first + 1);
                else
                    for (std::int32_t column = first; column <= last; ++column) sum += level[column];
            } else {
                for (std::int32_t column = first; column <= last; ++column) sum += PictureLevel(column, row);
            }
            sums[static_cast<std::size_t>(i)] = sum;
        }
    }
    const auto rows = static_cast<float>(LastRow - FirstRow + 1);
    Profile.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) Profile[i] = 1.0f - static_cast<float>(sums[i]) / (255.0f * rows);
}

void FramePixels::RowInk(std::int32_t Y, std::int32_t Left, std::int32_t Count, std::vector<std::uint8_t>& Ink) const
{
    Ink.assign(static_cast<std::size_t>(std::max(Count, 0)), 0);
    // Only the part inside the picture has pixels; the rest is paper.
    const std::int32_t first = std::clamp(Left, 0, width_);
    const std::int32_t last = std::clamp(Left + Count, 0, width_);
    if (Y < 0 || Y >= height_ || last <= first) return;
    if (grey_ == nullptr) {
        for (std::int32_t x = first; x < last; ++x) Ink[static_cast<std::size_t>(x - Left)] = PixelInk(x, Y) > 0.5f ? 1 : 0;
        return;
    }
    std::vector<float> profile;
    BandInk(std::max(Y - 1, 0), std::min(Y + 1, height_ - 1), first, last - first, profile);
    CentreOnLocalInk(profile);
    for (std::int32_t x = first; x < last; ++x)
        Ink[static_cast<std::size_t>(x - Left)] = profile[static_cast<std::size_t>(x - first)] > 0 ? 1 : 0;
}

void CentreOnLocalInk(std::vector<float>& Profile)
{
    const std::size_t blocks = (Profile.size() + InkBlock - 1) / InkBlock;
    std::vector<float> least(blocks, 1.0f);
    std::vector<float> most(blocks, 0.0f);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t end = std::min(Profile.size(), (b + 1) * InkBlock);
        float low = least[b];
        float high = most[b];
        for (std::size_t i = b * InkBlock; i < end; ++i) {
            low = std::min(low, Profile[i]);
            high = std::max(high, Profile[i]);
        }
        least[b] = low;
        most[b] = high;
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        const float low = std::min({least[b == 0 ? 0 : b - 1], least[b], least[std::min(blocks - 1, b + 1)]});
        const float high = std::max({most[b == 0 ? 0 : b - 1], most[b], most[std::min(blocks - 1, b + 1)]});
        // No print here: everything is paper.
        const float middle = high - low < LeastPrintContrast ? 2.0f : (low + high) / 2;
        const std::size_t end = std::min(Profile.size(), (b + 1) * InkBlock);
        for (std::size_t i = b * InkBlock; i < end; ++i) Profile[i] -= middle;
    }
}

void SampleLines(const FramePixels& Frame, const SlantedLines& Lines, std::vector<float>& Profile)
{
    Profile.assign(static_cast<std::size_t>(std::max(Lines.Length, 0)), 0.0f);
    if (Lines.Offsets.empty()) return;
    // Each sample's centre lies half a step into it.
    const float first = static_cast<float>(Lines.Start) + 0.5f;
    for (const float offset : Lines.Offsets)
        Frame.AddLine(Lines.OriginX + offset * Lines.AcrossX + first * Lines.AlongX,
                      Lines.OriginY + offset * Lines.AcrossY + first * Lines.AlongY, Lines.AlongX, Lines.AlongY, Profile);
    const float scale = 1.0f / static_cast<float>(Lines.Offsets.size());
    for (float& sample : Profile) sample *= scale;
}

float InkThreshold(std::span<const float> Profile, bool Grey)
{
    if (!Grey || Profile.empty()) return 0.5f;
    std::vector<float> levels(Profile.begin(), Profile.end());
    const auto at = [&](float Quantile) {
        const auto nth = levels.begin() + static_cast<std::ptrdiff_t>(Quantile * static_cast<float>(levels.size() - 1));
        std::nth_element(levels.begin(), nth, levels.end());
        return *nth;
    };
    const float paper = at(PaperQuantile);
    const float ink = at(InkQuantile);
    return (paper + ink) / 2;
}

} // namespace quintrel
