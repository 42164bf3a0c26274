/*
 * Maps Full ASCII shift pairs to single characters. DecodeFullAscii copies plain characters, hands
 * each shift and the character after it to FullAsciiPair, and rejects the whole text at the first
 * pair that maps to nothing.
 */
#include "Code39FullAscii.h"

namespace quintrel {
namespace {

bool IsShift(char Character) { return Character == '$' || Character == '%' || Character == '/' || Character == '+'; }

} // namespace

std::optional<char> FullAsciiPair(char Shift, char Letter)
{
    const bool capital = Letter >= 'A' && Letter <= 'Z';
    // index is read only after a case has checked Letter's range, so wherever it is used it lies
    // between 0 and 25.
    const int index = Letter - 'A';
    switch (Shift) {
    case '$':  // control characters SOH to SUB
        if (capital) return static_cast<char>(1 + index);
        break;
    case '+':
        if (capital) return static_cast<char>('a' + index);
        break;
    case '/':
        if (Letter >= 'A' && Letter <= 'O') return static_cast<char>('!' + index);
        if (Letter == 'Z') return ':';
        break;
    case '%': {
        static constexpr char Percent[] = {27, 28, 29, 30, 31, ';', '<', '=', '>', '?', '[', '\\', ']',
                                           '^', '_', '{', '|', '}', '~', 127, 0, '@', '`', 127, 127, 127};
        // The table holds one entry for each of the 26 capitals.
        if (capital) return Percent[index];
        break;
    }
    default: break;
    }
    return std::nullopt;
}

std::optional<std::string> DecodeFullAscii(std::string_view Text)
{
    std::string decoded;
    bool anyPair = false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (!IsShift(Text[i])) {
            decoded += Text[i];
            continue;
        }
        if (i + 1 == Text.size()) return std::nullopt;
        const std::optional<char> character = FullAsciiPair(Text[i], Text[i + 1]);
        if (!character) return std::nullopt;
        decoded += *character;
        anyPair = true;
        // Skips the character that the pair used up.
        ++i;
    }
    if (!anyPair) return std::nullopt;
    return decoded;
}

} // namespace quintrel
