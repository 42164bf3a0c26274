#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quintrel {

// One row of a symbol table.
struct SymbolEntry {
    char Character;
    std::int32_t Pattern;
    std::int32_t Value;
};

using SymbolTable = std::span<const SymbolEntry>;
using ElementSequence = std::vector<std::uint8_t>;

// 1 for a wide bar or space; extra-wide elements read as narrow inside a pattern.
constexpr std::int32_t WideBit(std::uint8_t ClassCode) { return ClassCode == 2 || ClassCode == 3 ? 1 : 0; }

// The Count-bit number whose most significant bit is the wide bit of Elements[First];
// -1, which no pattern equals, when the group does not lie wholly inside Elements.
std::int32_t PatternValue(std::span<const std::uint8_t> Elements, std::int32_t First, std::int32_t Count);

// On success Pos becomes the first element of the first data character; on failure it is untouched.
bool FindStartPattern(std::span<const std::uint8_t> Classes, std::int32_t& Pos, std::int32_t SegmentEnd,
                      std::int32_t CharWidth, std::int32_t CharGap, std::int32_t MinLen, std::int32_t StartValue,
                      std::int32_t StartElements);

// Stop enters as the segment end; on success it becomes the first element of the stop pattern.
bool FindStopPattern(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t& Stop,
                     std::int32_t CharWidth, std::int32_t CharGap, std::int32_t MinLen, std::int32_t MaxLen,
                     std::int32_t StopValue, std::int32_t StopElements);

// The Character of the first row with this pattern, or NUL.
char CharacterByPattern(std::int32_t Pattern, SymbolTable Table);
// The Value of the first row with this character, or 0.
std::int32_t ValueByCharacter(char Character, SymbolTable Table);
// The Character of the first row with this value, or NUL.
char CharacterByValue(std::int32_t Value, SymbolTable Table);

// Decodes Elements.size() div CharWidth characters; fails at the first group that no row holds,
// leaving Text as it was.
bool DecodePatterns(std::span<const std::uint8_t> Elements, std::int32_t CharWidth, SymbolTable Table,
                    std::string& Text);

} // namespace quintrel
