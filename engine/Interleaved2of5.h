#pragma once

#include "Patterns.h"

#include <array>

namespace quintrel {

extern const std::array<SymbolEntry, 10> I2of5Table;

// Elements at even offsets from Start go to Bars, those at odd offsets to Spaces.
void SplitBarsAndSpaces(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t Stop,
                        ElementSequence& Bars, ElementSequence& Spaces);

// Bar digit i, then space digit i, for every bar digit.
std::string InterleaveDigits(const std::string& BarDigits, std::int32_t BarDigitCount, const std::string& SpaceDigits);

// Whether the last digit is the modulo 10 check digit (weights 3 and 1 from the first digit).
bool I2of5CheckValid(const std::string& Text);

} // namespace quintrel
