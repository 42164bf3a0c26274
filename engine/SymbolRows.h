#pragma once

#include "Patterns.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace quintrel {

// A table row as it is written down: its elements spelled w (wide) and n (narrow)
// beside the numeric pattern, so that the compiler can hold the two against each other.
struct SpelledRow {
    char Character;
    std::int32_t Pattern;
    std::string_view Elements;
    std::int32_t Value;
};

// The pattern value of a spelling: first element in the most significant bit.
constexpr std::int32_t SpelledPattern(std::string_view Elements)
{
    std::int32_t Pattern = 0;
    for (const char Element : Elements) Pattern = Pattern * 2 + (Element == 'w' ? 1 : 0);
    return Pattern;
}

template <std::size_t N>
constexpr bool PatternsMatchSpellings(const std::array<SpelledRow, N>& Rows, std::size_t Width,
                                      std::size_t WideCount)
{
    for (const SpelledRow& Row : Rows) {
        if (Row.Elements.size() != Width || Row.Elements.find_first_not_of("nw") != std::string_view::npos)
            return false;
        std::size_t Wide = 0;
        for (const char Element : Row.Elements) Wide += Element == 'w' ? 1 : 0;
        if (Wide != WideCount || SpelledPattern(Row.Elements) != Row.Pattern) return false;
    }
    return true;
}

// With first-match lookups a repeated pattern or character would hide a later row.
template <std::size_t N>
constexpr bool PatternsAndCharactersDistinct(const std::array<SpelledRow, N>& Rows)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (Rows[i].Pattern == Rows[j].Pattern || Rows[i].Character == Rows[j].Character) return false;
    return true;
}

template <std::size_t N>
constexpr std::array<SymbolEntry, N> ToSymbolTable(const std::array<SpelledRow, N>& Rows)
{
    std::array<SymbolEntry, N> Table{};
    for (std::size_t i = 0; i < N; ++i) Table[i] = {Rows[i].Character, Rows[i].Pattern, Rows[i].Value};
    return Table;
}

} // namespace quintrel
