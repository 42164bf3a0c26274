#pragma once

#include "Binarize.h"
#include "dibunit/BitRows.h"
#include "quintrel/ImageView.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quintrel {

// A picture as the sweep of one orientation sees it, turned clockwise by 0, 90, 180 or
// 270 degrees: the caller's 1-bit rows, or its grey or colour pixels. Nothing is copied;
// a pixel is looked up where it lies.
class FramePixels {
public:
    // Picture must stay in place while the frame is used.
    FramePixels(const ImageView& Picture, std::int32_t Degrees);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool HasGrey() const { return grey_ != nullptr; }

    // Whether the point X, Y of the turned picture is ink: the pixel under it beyond
    // Threshold, from 0 for paper to 1 for ink.
    bool IsInk(float X, float Y, float Threshold) const;

    // Adds the ink of the pixel under X + i StepX, Y + i StepY to Profile[i], from 0 for
    // paper to 1 for ink: the grey level when the picture has them, the bit otherwise.
    void AddLine(float X, float Y, float StepX, float StepY, std::span<float> Profile) const;

    // The ink of the rows FirstRow to LastRow of the turned picture in each of Count
    // columns from Left on, inside the picture, from 0 for paper to 1 for ink, averaged
    // over the rows; from the grey levels, which the picture must have.
    void BandInk(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Left, std::int32_t Count,
                 std::vector<float>& Profile) const;

    // Whether each of Count pixels of row Y from column Left on is ink: the 1-bit pixels,
    // or the grey levels of the row and its two neighbours against the ink around them,
    // which noise does not decide.
    void RowInk(std::int32_t Y, std::int32_t Left, std::int32_t Count, std::vector<std::uint8_t>& Ink) const;

private:
    // The ink of the pixel at X, Y inside the turned picture.
    float PixelInk(std::int32_t X, std::int32_t Y) const
    {
        const std::int32_t column = columnX_ * X + columnY_ * Y + columnOrigin_;
        const std::int32_t row = rowX_ * X + rowY_ * Y + rowOrigin_;
        if (grey_ == nullptr) return ((rows_.Row(row)[column >> 3] >> (7 - (column & 7))) & 1) == barBit_ ? 1.0f : 0.0f;
        return static_cast<float>(255 - PictureLevel(column, row)) * (1.0f / 255);
    }
    // The grey level of a pixel of the picture as given, which must lie inside it.
    std::int32_t PictureLevel(std::int32_t Column, std::int32_t Row) const
    {
        const std::uint8_t* pixel = grey_->Row(Row) + static_cast<std::ptrdiff_t>(Column) * pixelBytes_;
        // A grey pixel's three channels are its one byte, whose weights sum to the whole.
        return Luminance(pixel[channels_[0]], pixel[channels_[1]], pixel[channels_[2]]);
    }

    BitRows rows_;
    std::uint8_t barBit_;
    const ImageView* grey_;  // null for a 1-bit picture
    std::int32_t pixelBytes_ = 1;
    std::array<std::int32_t, 3> channels_{};  // where red, green and blue lie in a pixel
    std::int32_t width_;
    std::int32_t height_;
    // The picture's column and row of a turned pixel, as sums of its X and Y.
    std::int32_t columnX_ = 1, columnY_ = 0, columnOrigin_ = 0;
    std::int32_t rowX_ = 0, rowY_ = 1, rowOrigin_ = 0;
};

// Parallel lines across a code: each runs from Start to Start + Length - 1 steps along,
// one step a pixel, and lies Offset pixels across from the line through Origin.
struct SlantedLines {
    float OriginX = 0;
    float OriginY = 0;
    float AlongX = 1;  // a unit step along the lines
    float AlongY = 0;
    float AcrossX = 0;  // a unit step from one line to the next
    float AcrossY = 1;
    std::int32_t Start = 0;
    std::int32_t Length = 0;
    std::vector<float> Offsets;
};

// The darkness along the lines, averaged over them: sample i covers steps Start + i to
// Start + i + 1.
void SampleLines(const FramePixels& Frame, const SlantedLines& Lines, std::vector<float>& Profile);

// Each sample of a profile of ink less the middle of the least and most ink within a few
// dozen samples of it, so that ink is above 0 and paper below wherever the lighting is;
// where the ink varies too little for print, paper.
void CentreOnLocalInk(std::vector<float>& Profile);

// The level that parts ink from paper in a profile: 0.5 for 1-bit pixels, halfway
// between the levels of paper and ink for grey ones.
float InkThreshold(std::span<const float> Profile, bool Grey);

} // namespace quintrel
