#pragma once

#include "BenchPages.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quintrel::bench {

// The least work any read of a page must do: copy the picture's bytes once, as a read
// owns its copy, and look at every byte of every swept band once. Returns the number
// of set bits seen, so that nothing can be left out.
std::uint64_t ReadFloor(std::span<const std::uint8_t> Bmp, const std::vector<BandRows>& Bands);

} // namespace quintrel::bench
