/*
 * Validates a PZN text and returns the digits after the dash. The weights rise by one from the
 * first digit, and the weighted sum of all digits but the last is taken modulo 11.
 */
#include "Pzn.h"

#include <algorithm>

namespace quintrel {

std::optional<std::string> PznDigits(std::string_view Text)
{
    if (Text.size() != 8 && Text.size() != 9) return std::nullopt;
    if (Text[0] != '-') return std::nullopt;
    const std::string_view digits = Text.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char C) { return C >= '0' && C <= '9'; })) return std::nullopt;
    // PZN7 weighs its six digits 2 to 7, PZN8 its seven digits 1 to 7.
    const int firstWeight = digits.size() == 7 ? 2 : 1;
    int sum = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) sum += (digits[i] - '0') * (firstWeight + static_cast<int>(i));
    const int check = sum % 11;
    // Example: for "-1234562", 2+6+12+20+30+42 = 112 and 112 mod 11 is 2, so the text is valid. A
    // remainder of 10 has no digit.
    if (check == 10 || check != digits.back() - '0') return std::nullopt;
    return std::string(digits);
}

} // namespace quintrel
