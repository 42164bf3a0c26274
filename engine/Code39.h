#pragma once

#include "Patterns.h"

#include <array>

namespace quintrel {

extern const std::array<SymbolEntry, 44> Code39Table;

// The nine elements of each data character from Start to Stop, the gap elements dropped.
ElementSequence ExtractCode39Elements(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t Stop);

// Whether the last character is the modulo 43 check character of the others.
bool Code39CheckValid(const std::string& Text);

} // namespace quintrel
