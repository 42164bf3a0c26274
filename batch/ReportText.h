#pragma once

#include "engine/ScanTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// The text of a read's report, without any toolkit, in UTF-8: the data's 8-bit
// characters are taken as Latin-1, so every byte keeps a character of its own.

// A text of 8-bit characters in UTF-8, each byte the character of the same number.
std::string Latin1ToUtf8(std::string_view Bytes);

// The elapsed seconds in general decimal form: at most 15 significant digits, no
// trailing zeros, no separator for a whole number, digits 0 to 9 whatever the locale,
// and DecimalSeparator (the locale's) between the whole and the fraction. 47 ms give 0.047.
std::string ElapsedSecondsText(std::uint32_t ElapsedMs, std::string_view DecimalSeparator);

// The lines the results box receives for a read that found codes.
std::vector<std::string> ReportLines(const FoundCodeList& Codes, std::uint32_t ElapsedMs,
                                     std::string_view DecimalSeparator);

// The lines of the "No code found" box.
std::vector<std::string> NoCodeFoundAdvice();

} // namespace quintrel
