#pragma once

#include "RobustElements.h"
#include "quintrel/Barcode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quintrel {

// A code read whole along one line, between its quiet zones.
struct LineCode {
    BarcodeType Bars = BarcodeType::I2of5;  // I2of5 or Code39: the bars, before any reading of them
    std::string Text;                        // the check character kept
    bool CheckValid = false;
    std::size_t First = 0;  // the first bar of the start pattern
    std::size_t Last = 0;   // the last bar of the stop pattern
};

// Characters a code may hold, as the reader's options bound them.
struct CodeLengths {
    std::int32_t Least = 1;
    std::int32_t Most = 63;
};

// The Interleaved 2 of 5 code whose start pattern begins at element First: each character
// decided from its own five bars or five spaces against widths that follow the code
// along, so that neither ink spread nor a slow change of scale moves a threshold.
std::optional<LineCode> ReadI2of5Line(const LineElements& Line, std::size_t First, CodeLengths Lengths);
// The Code 39 code whose start character begins at element First, read the same way.
std::optional<LineCode> ReadCode39Line(const LineElements& Line, std::size_t First, CodeLengths Lengths);

} // namespace quintrel
