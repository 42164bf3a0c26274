#pragma once

#include "dibunit/BitRows.h"
#include "quintrel/Barcode.h"
#include "quintrel/ImageView.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// The read for degraded scans, with clean results: bands closer together than the
// window's find the guards of codes; each guard's bars are followed up and down to learn
// their tilt and height, and the code is read along its own axis from lines averaged
// over most of its height, each character against widths of its own code's bars and
// spaces. Picture is the caller's view, whose grey levels the lines read when it has
// them; Rows its 1-bit form, whose bars have the bit value BarBit.
std::vector<Barcode> RobustRead(const ImageView& Picture, const BitRows& Rows, std::uint8_t BarBit,
                                const ReaderOptions& Options);

} // namespace quintrel
