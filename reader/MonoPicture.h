#pragma once

#include "dibunit/BitRows.h"
#include "quintrel/ImageView.h"
#include "quintrel/MemoryBudget.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// A picture of one bit per pixel as the sweep reads it: the rows of the caller's view
// where it already holds one bit per pixel, or of a copy this object owns.
struct MonoPicture {
    BitRows Rows;
    std::uint8_t BarBit = 1;
    std::vector<std::uint8_t> Storage;  // empty when Rows are the caller's
    MemoryReservation Reservation;      // what Storage holds against the budget
};

// The rows of a Mono1 view, where they lie.
BitRows RowsOfView(const ImageView& View);

} // namespace quintrel
