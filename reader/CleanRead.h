#pragma once

#include "dibunit/BitRows.h"
#include "quintrel/Barcode.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// The read with clean results, in every orientation asked for and for every type of the
// set at once: a code ends at its quiet zone on both sides, one printed code gives one
// result however many bands and orientations cross it, and the read stops at MaxCodes
// results in all.
std::vector<Barcode> CleanRead(const BitRows& Rows, std::uint8_t BarBit, const ReaderOptions& Options);

} // namespace quintrel
