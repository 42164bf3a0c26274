#pragma once

#include "reader/symbologies/Ean.h"
#include "tests/engine/DrawnSymbols.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quintrel::testing {

// The runs with the digit whose four elements begin at First drawn as Digit of the set
// Which, at the digit's own module width.
inline RunList WithEanDigit(RunList Runs, std::size_t First, ean::Set Which, std::uint8_t Digit)
{
    std::int32_t width = 0;
    for (std::size_t i = 0; i < ean::DigitElements; ++i) width += std::abs(Runs[First + i]);
    const std::int32_t module = width / 7;
    const auto pattern = ean::Pattern(Which, Digit);
    for (std::size_t i = 0; i < ean::DigitElements; ++i) Runs[First + i] = (Runs[First + i] > 0 ? 1 : -1) * module * pattern[i];
    return Runs;
}

} // namespace quintrel::testing
