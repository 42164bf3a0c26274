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
// 270 degrees: its 1-bit rows, and the caller's grey or colour pixels when it has them.
// Nothing is copied; a pixel is looked up where it lies.
class FramePixels {
public:
    FramePixels(const ImageView& Picture, const BitRows& Rows, std::uint8_t BarBit, std::int32_t Degrees);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool HasGrey() const { return grey_ != nullptr; }

    // Whether the 1-bit pixel at X, Y of the turned picture is a bar; outside, paper.
    bool Bar(std::int32_t X, std::int32_t Y) const
    {
        if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return false;
        const std::int32_t column = columnX_ * X + columnY_ * Y + columnOrigin_;
        const std::int32_t row = rowX_ * X + rowY_ * Y + rowOrigin_;
        return ((rows_.Row(row)[column >> 3] >> (7 - (column & 7))) & 1) == barBit_;
    }

    // Adds the ink at X + i StepX, Y + i StepY to Profile[i], 0 for paper to 1 for ink:
    // grey levels interpolated between the centres of the four pixels around each point
    // when the picture has them, the 1-bit pixel under it otherwise.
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
    float GreyInk(float X, float Y) const;
    std::int32_t Level(std::int32_t X, std::int32_t Y) const;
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
