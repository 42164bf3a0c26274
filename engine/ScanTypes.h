#pragma once

#include "dibunit/Exception.h"

#include <array>
#include <cstdint>
#include <string>

namespace quintrel {

enum Symbology : std::int32_t {
    syI2of5 = 0,
    syCode39 = 1,
    syPharmaCode = 2,
};

// The settings of one read, as the window's controls hold them when the read starts.
// The read relies on these ranges; a MovingStep below 1 ends it with an error.
struct ScanSettings {
    std::int32_t HeadSize = 3;     // 0..128: half the band's height
    std::int32_t MovingStep = 32;  // 1..128: rows from one band's centre to the next
    std::int32_t MaxCodes = 4;     // 1..1023
    std::int32_t MinLen = 3;       // 1..63
    std::int32_t MaxLen = 15;      // 1..63
    std::int32_t Symbology = syI2of5;
};

// Pixels, row 0 at the top; Right and Bottom exclusive.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

struct FoundCode {
    static constexpr std::size_t MaxDataLength = 255;

    TRect Area;
    std::string Data;
    bool CheckValid = false;
};

// The codes of one read, in the order found. MaxCodes stops a read at 1023 at most,
// so the list never fills.
struct FoundCodeList {
    static constexpr std::int32_t Capacity = 1024;

    std::array<FoundCode, Capacity> Items;
    std::int32_t Count = 0;
};

} // namespace quintrel
