#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintrel::gs1 {

// Whether the last of Digits checks the others by GS1's mod-10 rule (weights 3 and 1
// from the right), as in every GTIN, GLN and SSCC.
bool CheckDigitHolds(std::string_view Digits);

// The human-readable form of an element string, each Application Identifier in
// parentheses before its field: "(01)09501101530003(17)261231". A GS (0x1D) ends a field
// of variable length that another follows. Nothing when an AI is unknown, a field breaks
// its AI's length or character rules, or a check digit fails.
std::optional<std::string> HumanReadable(std::string_view ElementString);

} // namespace quintrel::gs1
