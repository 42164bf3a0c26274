#pragma once

#include "engine/ScanTypes.h"
#include "tests/support/MonoPage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::bench {

// A scanned page drawn at run time: zint symbols on white among lines of print-like
// clutter, so that every band meets text as a real page's bands do.
struct BenchPage {
    std::string Name;
    testing::MonoPage Page;
    std::vector<std::uint8_t> Bmp;  // the page as 1-bit BMP file bytes
};

// Every page is drawn once per process, on first use.
const BenchPage& A4Page300();
const BenchPage& A4Page600();
const BenchPage& LabelPage();
const std::vector<const BenchPage*>& AllPages();

// The settings of a read with a band of 7 rows every 32 rows, and of the densest sweep.
ScanSettings DefaultSweep();
ScanSettings DenseSweep();

// The bands a read with these settings visits, as first and last rows.
struct BandRows {
    std::int32_t FirstRow;
    std::int32_t LastRow;
};
std::vector<BandRows> SweptBands(std::int32_t Height, const ScanSettings& Settings);

} // namespace quintrel::bench
