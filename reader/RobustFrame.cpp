#include "RobustFrame.h"

#include <algorithm>
#include <cmath>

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

} // namespace

FramePixels::FramePixels(const ImageView& Picture, const BitRows& Rows, std::uint8_t BarBit, std::int32_t Degrees)
    : rows_(Rows), barBit_(BarBit), grey_(Picture.Format() == PixelFormat::Mono1 ? nullptr : &Picture),
      width_(Degrees == 90 || Degrees == 270 ? Rows.Height : Rows.Width),
      height_(Degrees == 90 || Degrees == 270 ? Rows.Width : Rows.Height)
{
    if (grey_ != nullptr) {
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
        rowX_ = -1, rowY_ = 0, rowOrigin_ = Rows.Height - 1;
        break;
    case 180:
        columnX_ = -1, columnY_ = 0, columnOrigin_ = Rows.Width - 1;
        rowX_ = 0, rowY_ = -1, rowOrigin_ = Rows.Height - 1;
        break;
    case 270:
        columnX_ = 0, columnY_ = -1, columnOrigin_ = Rows.Width - 1;
        rowX_ = 1, rowY_ = 0, rowOrigin_ = 0;
        break;
    default: break;
    }
}

std::int32_t FramePixels::Level(std::int32_t X, std::int32_t Y) const
{
    X = std::clamp(X, 0, width_ - 1);
    Y = std::clamp(Y, 0, height_ - 1);
    const std::int32_t column = columnX_ * X + columnY_ * Y + columnOrigin_;
    const std::int32_t row = rowX_ * X + rowY_ * Y + rowOrigin_;
    return PictureLevel(column, row);
}

float FramePixels::GreyInk(float X, float Y) const
{
    if (X < 0 || Y < 0 || X >= static_cast<float>(width_) || Y >= static_cast<float>(height_)) return 0;
    const float x = X - 0.5f;
    const float y = Y - 0.5f;
    const float left = std::floor(x);
    const float top = std::floor(y);
    const float fx = x - left;
    const float fy = y - top;
    const auto column = static_cast<std::int32_t>(left);
    const auto row = static_cast<std::int32_t>(top);
    const auto level = [&](std::int32_t Dx, std::int32_t Dy) { return static_cast<float>(Level(column + Dx, row + Dy)); };
    const float upper = level(0, 0) + fx * (level(1, 0) - level(0, 0));
    const float lower = level(0, 1) + fx * (level(1, 1) - level(0, 1));
    return 1.0f - (upper + fy * (lower - upper)) * (1.0f / 255);
}

void FramePixels::AddLine(float X, float Y, float StepX, float StepY, std::span<float> Profile) const
{
    const auto count = static_cast<std::int32_t>(Profile.size());
    if (grey_ != nullptr) {
        for (std::int32_t i = 0; i < count; ++i)
            Profile[static_cast<std::size_t>(i)] +=
                GreyInk(X + static_cast<float>(i) * StepX, Y + static_cast<float>(i) * StepY);
        return;
    }
    const auto width = static_cast<float>(width_);
    const auto height = static_cast<float>(height_);
    for (std::int32_t i = 0; i < count; ++i) {
        const float x = X + static_cast<float>(i) * StepX;
        const float y = Y + static_cast<float>(i) * StepY;
        if (!(x >= 0 && y >= 0 && x < width && y < height)) continue;
        // Inside the picture the coordinates are positive: truncation is the floor.
        const auto px = static_cast<std::int32_t>(x);
        const auto py = static_cast<std::int32_t>(y);
        const std::int32_t column = columnX_ * px + columnY_ * py + columnOrigin_;
        const std::int32_t row = rowX_ * px + rowY_ * py + rowOrigin_;
        if (((rows_.Row(row)[column >> 3] >> (7 - (column & 7))) & 1) == barBit_) Profile[static_cast<std::size_t>(i)] += 1;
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
            if (columnX_ > 0)
                for (std::int32_t i = 0; i < Count; ++i) sums[static_cast<std::size_t>(i)] += level[i];
            else
                for (std::int32_t i = 0; i < Count; ++i) sums[static_cast<std::size_t>(i)] += *(level - i);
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
            for (std::int32_t column = first; column <= last; ++column) sums[static_cast<std::size_t>(i)] += PictureLevel(column, row);
        }
    }
    const auto rows = static_cast<float>(LastRow - FirstRow + 1);
    Profile.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) Profile[i] = 1.0f - static_cast<float>(sums[i]) / (255.0f * rows);
}

void FramePixels::RowInk(std::int32_t Y, std::int32_t Left, std::int32_t Count, std::vector<std::uint8_t>& Ink) const
{
    Ink.assign(static_cast<std::size_t>(std::max(Count, 0)), 0);
    if (grey_ == nullptr) {
        for (std::int32_t i = 0; i < Count; ++i) Ink[static_cast<std::size_t>(i)] = Bar(Left + i, Y) ? 1 : 0;
        return;
    }
    // Only the part inside the picture has grey levels; the rest is paper.
    const std::int32_t first = std::clamp(Left, 0, width_);
    const std::int32_t last = std::clamp(Left + Count, 0, width_);
    if (Y < 0 || Y >= height_ || last <= first) return;
    std::vector<float> profile;
    BandInk(std::max(Y - 1, 0), std::min(Y + 1, height_ - 1), first, last - first, profile);
    CentreOnLocalInk(profile);
    for (std::int32_t x = first; x < last; ++x) Ink[static_cast<std::size_t>(x - Left)] = profile[static_cast<std::size_t>(x - first)] > 0 ? 1 : 0;
}

void CentreOnLocalInk(std::vector<float>& Profile)
{
    const std::size_t blocks = (Profile.size() + InkBlock - 1) / InkBlock;
    std::vector<float> least(blocks);
    std::vector<float> most(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto first = Profile.begin() + static_cast<std::ptrdiff_t>(b * InkBlock);
        const auto last = Profile.begin() + static_cast<std::ptrdiff_t>(std::min(Profile.size(), (b + 1) * InkBlock));
        const auto [low, high] = std::minmax_element(first, last);
        least[b] = *low;
        most[b] = *high;
    }
    std::vector<float> middle(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t from = b == 0 ? 0 : b - 1;
        const std::size_t to = std::min(blocks - 1, b + 1);
        const float low = *std::min_element(least.begin() + static_cast<std::ptrdiff_t>(from), least.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        const float high = *std::max_element(most.begin() + static_cast<std::ptrdiff_t>(from), most.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        // No print here: everything is paper.
        middle[b] = high - low < LeastPrintContrast ? 2.0f : (low + high) / 2;
    }
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t i = b * InkBlock; i < std::min(Profile.size(), (b + 1) * InkBlock); ++i) Profile[i] -= middle[b];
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
