#pragma once

#include "Sweep.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quintrel {

struct ReadResult {
    FoundCodeList Codes;
    std::vector<CodeBand> Bands;  // one per code, in the order found
    std::uint32_t ElapsedMs = 0;
};

// A whole read of a picture held as BMP file bytes, without a window: the same read as
// ScanRead, so every exception that ends a read leaves this function too.
ReadResult ReadBmpBytes(std::span<const std::uint8_t> Bmp, const ScanSettings& Settings);

} // namespace quintrel
