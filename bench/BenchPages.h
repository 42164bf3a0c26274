#pragma once

#include "engine/ScanTypes.h"
#include "quintrel/ImageView.h"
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
    std::vector<std::uint8_t> Bmp;     // the page as 1-bit BMP file bytes
    std::vector<std::uint8_t> Packed;  // one bit per pixel, top row first, 1 for black
    std::vector<std::uint8_t> Grey;    // 8 bits per pixel, black 0 and white 255, top row first

    // The page in memory as a program that scanned it would hold it.
    ImageView MonoView() const;
    ImageView GreyView() const;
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
