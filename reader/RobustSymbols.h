#pragma once

#include "RobustElements.h"
#include "symbologies/SymbologyUnit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quintrel {

// The Interleaved 2 of 5 code whose start pattern begins at element First: each character
// decided from its own five bars or five spaces against widths that follow the code
// along, so that neither ink spread nor a slow change of scale moves a threshold.
std::optional<LineCode> ReadI2of5Line(const LineElements& Line, std::size_t First, CodeLengths Lengths);
// The Code 39 code whose start character begins at element First, read the same way.
std::optional<LineCode> ReadCode39Line(const LineElements& Line, std::size_t First, CodeLengths Lengths);

} // namespace quintrel
