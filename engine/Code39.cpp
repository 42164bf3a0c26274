/*
 * Code 39 symbol table and helpers. Each row spells a character's nine elements and carries its
 * pattern number and check value, and the rows are checked at compile time. ToSymbolTable turns
 * the rows into Code39Table for the lookups in Patterns. ExtractCode39Elements cuts the data
 * characters out of a class sequence by dropping every gap element, and Code39CheckValid tests the
 * modulo 43 check over the decoded text.
 */
#include "Code39.h"

#include "SymbolRows.h"

#include <algorithm>

namespace quintrel {
namespace {

// Bar, space, bar, ... : nine elements per character, three of them wide.
constexpr std::array<SpelledRow, 44> Code39Rows = {{
    {'0', 52, "nnnwwnwnn", 0},   {'1', 289, "wnnwnnnnw", 1},  {'2', 97, "nnwwnnnnw", 2},
    {'3', 352, "wnwwnnnnn", 3},  {'4', 49, "nnnwwnnnw", 4},   {'5', 304, "wnnwwnnnn", 5},
    {'6', 112, "nnwwwnnnn", 6},  {'7', 37, "nnnwnnwnw", 7},   {'8', 292, "wnnwnnwnn", 8},
    {'9', 100, "nnwwnnwnn", 9},  {'A', 265, "wnnnnwnnw", 10}, {'B', 73, "nnwnnwnnw", 11},
    {'C', 328, "wnwnnwnnn", 12}, {'D', 25, "nnnnwwnnw", 13},  {'E', 280, "wnnnwwnnn", 14},
    {'F', 88, "nnwnwwnnn", 15},  {'G', 13, "nnnnnwwnw", 16},  {'H', 268, "wnnnnwwnn", 17},
    {'I', 76, "nnwnnwwnn", 18},  {'J', 28, "nnnnwwwnn", 19},  {'K', 259, "wnnnnnnww", 20},
    {'L', 67, "nnwnnnnww", 21},  {'M', 322, "wnwnnnnwn", 22}, {'N', 19, "nnnnwnnww", 23},
    {'O', 274, "wnnnwnnwn", 24}, {'P', 82, "nnwnwnnwn", 25},  {'Q', 7, "nnnnnnwww", 26},
    {'R', 262, "wnnnnnwwn", 27}, {'S', 70, "nnwnnnwwn", 28},  {'T', 22, "nnnnwnwwn", 29},
    {'U', 385, "wwnnnnnnw", 30}, {'V', 193, "nwwnnnnnw", 31}, {'W', 448, "wwwnnnnnn", 32},
    {'X', 145, "nwnnwnnnw", 33}, {'Y', 400, "wwnnwnnnn", 34}, {'Z', 208, "nwwnwnnnn", 35},
    {'-', 133, "nwnnnnwnw", 36}, {'.', 388, "wwnnnnwnn", 37}, {' ', 196, "nwwnnnwnn", 38},
    // The start/stop character shares value 0 with "0", which comes first in a search by value.
    {'*', 148, "nwnnwnwnn", 0},  {'$', 168, "nwnwnwnnn", 39}, {'/', 162, "nwnwnnnwn", 40},
    {'+', 138, "nwnnnwnwn", 41}, {'%', 42, "nnnwnwnwn", 42},
}};
static_assert(PatternsMatchSpellings(Code39Rows, 9, 3));
static_assert(PatternsAndCharactersDistinct(Code39Rows));
// Pins the start/stop row at index 39 with pattern 148. It shares value 0 with '0', so
// CharacterByValue(0) gives '0' and a check value of 0 is never '*'.
static_assert(Code39Rows[39].Character == '*' && Code39Rows[39].Pattern == 148);

constexpr std::int32_t Code39CharWidth = 9;
// With a pitch of 10, the elements at offsets 9, 19, 29, ... from Start are the gaps between
// characters.
constexpr std::int32_t Code39CharPitch = Code39CharWidth + 1;  // the character and the gap after it
constexpr std::int32_t Code39Modulus = 43;

} // namespace

constexpr std::array<SymbolEntry, 44> Code39Table = ToSymbolTable(Code39Rows);

ElementSequence ExtractCode39Elements(std::span<const std::uint8_t> Classes, std::int32_t Start, std::int32_t Stop)
{
    ElementSequence Elements;
    const std::int64_t First = std::max<std::int64_t>(Start, 0);
    const std::int64_t Last = std::min<std::int64_t>(Stop, static_cast<std::int64_t>(Classes.size()) - 1);
    if (Last >= First) Elements.reserve(static_cast<std::size_t>(Last - First + 1));
    // Offsets are taken from Start, not from the clamped First, so the gap phase holds when Start
    // is negative; Stop is inclusive. Example: Start 5 keeps 5 to 13, drops 14, then keeps 15 to
    // 23.
    for (std::int64_t e = First; e <= Last; ++e)
        if ((e - Start) % Code39CharPitch != Code39CharWidth) Elements.push_back(Classes[static_cast<std::size_t>(e)]);
    return Elements;
}

bool Code39CheckValid(const std::string& Text)
{
    // An empty text has no check character. A one-character text sums nothing, so it is valid only
    // when it is '0', the first row of value 0.
    if (Text.empty()) return false;
    std::int32_t Check = 0;
    for (std::size_t i = 0; i + 1 < Text.size(); ++i)
        Check = (Check + ValueByCharacter(Text[i], Code39Table)) % Code39Modulus;
    return CharacterByValue(Check, Code39Table) == Text.back();
}

} // namespace quintrel
