#pragma once

#include "dibunit/BitRows.h"
#include "quintrel/Barcode.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// The window's read of a 1-bit picture, with the same sweep: its codes in the order found.
std::vector<Barcode> WindowRead(const BitRows& Rows, std::uint8_t BarBit, const ReaderOptions& Options);

} // namespace quintrel
