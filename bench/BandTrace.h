#pragma once

#include "BenchPages.h"

#include "dibunit/BandCounts.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quintrel::bench {

// What each stage of a sweep hands to the next for one band, kept so that every stage
// can be timed alone on the inputs it sees in a read.
struct TracedBand {
    BandRows Rows;
    BandCounts Counts;
    std::int32_t BarThreshold = 0;  // half the largest count, a tie going to the even neighbour
    RunList Runs;
    std::int32_t WideThreshold = 1;
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
};

std::unique_ptr<TDIB> LoadImage(std::span<const std::uint8_t> Bmp);

// The bit value that counts as black in BuildColumnHistogram.
std::uint8_t BlackBit(const TDIB& Image);

std::vector<TracedBand> TraceBands(const TDIB& Image, const ScanSettings& Settings);

} // namespace quintrel::bench
