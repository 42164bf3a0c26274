#pragma once

#include "Binarize.h"
#include "dibunit/BitRows.h"
#include "quintrel/ImageView.h"

#include <cstdint>
#include <optional>

namespace quintrel {

// A picture of one bit per pixel as the sweep reads it: the rows of the caller's view
// where it already holds one bit per pixel, or of a thresholded copy this object owns.
struct MonoPicture {
    BitRows Rows;
    std::uint8_t BarBit = 1;
    std::optional<BinarizedImage> Thresholded;
};

// The rows of a Mono1 view, where they lie.
BitRows RowsOfView(const ImageView& View);

// The picture as the sweep reads it: a Mono1 view as it is, any other made 1-bit by Method,
// its bytes reserved from Budget.
MonoPicture MonoPictureOf(const ImageView& Image, Binarization Method, MemoryBudget* Budget);

} // namespace quintrel
