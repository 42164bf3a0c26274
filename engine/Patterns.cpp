/*
 * Pattern machinery over a sequence of element classes. PatternValue reads a group as a binary
 * number of wide bits, and the start and stop searches look for a group with a given number. The
 * three lookups scan a SymbolTable linearly, and DecodePatterns turns a sequence of whole groups
 * into text.
 */
#include "Patterns.h"

#include <algorithm>
#include <utility>

namespace quintrel {

std::int32_t PatternValue(std::span<const std::uint8_t> Elements, std::int32_t First, std::int32_t Count)
{
    // A group that does not lie wholly inside the sequence matches nothing.
    if (First < 0 || Count < 0 || std::int64_t{First} + Count > static_cast<std::int64_t>(Elements.size()))
        return -1;
    std::uint32_t Value = 0;
    // Example: classes 4, 2, 5, 4, 3 give bits 0 1 0 0 1, so the value is 9. Extra-wide classes 0
    // and 1 add 0 bits, and Count 0 gives 0.
    for (const std::uint8_t Class : Elements.subspan(static_cast<std::size_t>(First), static_cast<std::size_t>(Count)))
        Value = Value * 2 + static_cast<std::uint32_t>(WideBit(Class));
    return static_cast<std::int32_t>(Value);
}

bool FindStartPattern(std::span<const std::uint8_t> Classes, std::int32_t& Pos, std::int32_t SegmentEnd,
                      std::int32_t CharWidth, std::int32_t CharGap, std::int32_t MinLen, std::int32_t StartValue,
                      std::int32_t StartElements)
{
    // Leave room after the start for MinLen characters before the segment end.
    const std::int64_t Limit =
        std::int64_t{SegmentEnd} - (StartElements + std::int64_t{MinLen} * (std::int64_t{CharGap} + CharWidth));
    const std::int64_t LastTried = std::min(Limit, static_cast<std::int64_t>(Classes.size()));
    for (std::int64_t i = Pos; i < LastTried; ++i) {
        if (PatternValue(Classes, static_cast<std::int32_t>(i), StartElements) == StartValue) {
            Pos = static_cast<std::int32_t>(i + StartElements + CharGap);
            return true;
        }
    }
    return false;
}

bool FindStopPattern(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t& Stop,
                     std::int32_t CharWidth, std::int32_t CharGap, std::int32_t MinLen, std::int32_t MaxLen,
                     std::int32_t StopValue, std::int32_t StopElements)
{
    const std::int64_t Room = std::int64_t{Stop} - Start + 1;
    // The longest character count that fits and ends on a stop pattern wins.
    for (std::int64_t k = MaxLen; k >= MinLen; --k) {
        const std::int64_t Offset = k * (std::int64_t{CharWidth} + CharGap);
        const std::int64_t At = Start + Offset;
        if (StopElements + Offset <= Room && At >= 0 && At < static_cast<std::int64_t>(Classes.size()) &&
            PatternValue(Classes, static_cast<std::int32_t>(At), StopElements) == StopValue) {
            Stop = static_cast<std::int32_t>(At);
            return true;
        }
    }
    return false;
}

char CharacterByPattern(std::int32_t Pattern, SymbolTable Table)
{
    const auto Row = std::ranges::find(Table, Pattern, &SymbolEntry::Pattern);
    return Row == Table.end() ? '\0' : Row->Character;
}

std::int32_t ValueByCharacter(char Character, SymbolTable Table)
{
    const auto Row = std::ranges::find(Table, Character, &SymbolEntry::Character);
    return Row == Table.end() ? 0 : Row->Value;
}

char CharacterByValue(std::int32_t Value, SymbolTable Table)
{
    const auto Row = std::ranges::find(Table, Value, &SymbolEntry::Value);
    return Row == Table.end() ? '\0' : Row->Character;
}

bool DecodePatterns(std::span<const std::uint8_t> Elements, std::int32_t CharWidth, SymbolTable Table,
                    std::string& Text)
{
    // A width below 1 fails before the division.
    if (CharWidth < 1) return false;
    // Trailing elements short of a whole character are ignored: 23 elements of width 9 give 2
    // characters.
    const auto Count = static_cast<std::int32_t>(Elements.size() / static_cast<std::size_t>(CharWidth));
    std::string Decoded;
    Decoded.reserve(static_cast<std::size_t>(Count));
    for (std::int32_t c = 0; c < Count; ++c) {
        const char Character = CharacterByPattern(PatternValue(Elements, c * CharWidth, CharWidth), Table);
        if (Character == '\0') return false;
        Decoded += Character;
    }
    Text = std::move(Decoded);
    return true;
}

} // namespace quintrel
