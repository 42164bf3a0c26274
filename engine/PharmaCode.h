#pragma once

#include <cstdint>
#include <string_view>
#include <string>

namespace quintrel {

// The base-32 digits of a PharmaCode text: digits, then the capitals without A, E, I and O.
inline constexpr std::string_view PharmaAlphabet = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

// 0 to 31; throws Exception("Bad Pharmacode Digit !") for a character outside the alphabet.
std::int32_t PharmaDigitValue(char Character);
// The base-32 number of Text with 32-bit wrap-around, or -1 when a character is not a digit.
std::int32_t PharmaTextToNumber(const std::string& Text);
// Whether the ninth digit of the number (padded to nine digits) checks the first eight.
bool PharmaNumberCheckValid(std::int32_t Number);
// The number as a Code 32 symbol prints it: "A" and nine digits, leading zeros kept;
// empty for a number that nine digits cannot hold.
std::string Code32Form(std::int32_t Number);

} // namespace quintrel
