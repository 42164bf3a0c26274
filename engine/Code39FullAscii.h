#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintrel {

// The character the Full ASCII pair of Shift ($, %, / or +) and Letter stands for, or
// nothing when the pair means nothing. Code 93's shift characters begin the same pairs.
std::optional<char> FullAsciiPair(char Shift, char Letter);

// Code 39 Full ASCII: the text of the pairs $A..$Z, %A..%Z, /A../Z and +A..+Z read as
// control characters, punctuation and lower case; other characters stand for themselves.
// Nothing when the text holds no pair, or a pair that means nothing ($, %, / or + at the
// end, or before a character its table does not have).
std::optional<std::string> DecodeFullAscii(std::string_view Text);

} // namespace quintrel
