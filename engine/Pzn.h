#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintrel {

// The German pharmacy number a Code 39 text carries: "-" and 7 digits (PZN7, weights 2
// to 7) or 8 digits (PZN8, weights 1 to 7), the last the modulo 11 check digit of the
// others. The digits when the text is one and its check holds; nothing otherwise.
std::optional<std::string> PznDigits(std::string_view Text);

} // namespace quintrel
