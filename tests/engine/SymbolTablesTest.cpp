// Every row of the symbol tables against symbols drawn by zint, so that a wrong row
// cannot hide behind a test written from the same table.

#include "DrawnSymbols.h"

#include <gtest/gtest.h>

#include <string>

namespace quintrel {
namespace {

using testing::DrawnClasses;

std::string Decoded(const ElementSequence& Classes, std::size_t First, std::size_t Count, SymbolTable Table)
{
    std::string Text;
    const std::span<const std::uint8_t> Group(Classes.data() + First, Count);
    return DecodePatterns(Group, static_cast<std::int32_t>(Count), Table, Text) ? Text : "<no row>";
}

// All Code 39 characters but the start/stop "*", which every drawing carries.
constexpr std::string_view Code39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

class Code39RowTest : public ::testing::TestWithParam<char> {};

TEST_P(Code39RowTest, DecodesZintDrawing)
{
    const char Character = GetParam();
    // Quiet zone, "*", gap, the character, gap, "*", quiet zone.
    const ElementSequence Classes = DrawnClasses("CODE39", std::string(1, Character));
    ASSERT_EQ(Classes.size(), 31u);
    EXPECT_EQ(Classes[10], ecNarrowSpace);
    EXPECT_EQ(Classes[20], ecNarrowSpace);
    EXPECT_EQ(Decoded(Classes, 1, 9, Code39Table), "*");
    EXPECT_EQ(Decoded(Classes, 11, 9, Code39Table), std::string(1, Character));
    EXPECT_EQ(Decoded(Classes, 21, 9, Code39Table), "*");
}

INSTANTIATE_TEST_SUITE_P(AllCharacters, Code39RowTest, ::testing::ValuesIn(Code39Characters),
                         [](const auto& Info) { return "Char" + std::to_string(static_cast<int>(Info.param)); });

TEST(Code39TableTest, HoldsEachDrawnCharacterOnce)
{
    ASSERT_EQ(Code39Table.size(), 44u);
    EXPECT_EQ(Code39Table[39].Character, '*');
    for (const SymbolEntry& Row : Code39Table)
        EXPECT_TRUE(Row.Character == '*' || Code39Characters.find(Row.Character) != std::string_view::npos)
            << Row.Character;
}

// Pairs that put every digit once in the bars and once in the spaces.
class I2of5RowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(I2of5RowTest, DecodesZintDrawing)
{
    const std::string& Pair = GetParam();
    // Quiet zone, start nnnn, the pair's ten elements, stop wnn, quiet zone; a check
    // digit added by zint would make it two pairs.
    const ElementSequence Classes = DrawnClasses("C25INTER", Pair);
    ASSERT_EQ(Classes.size(), 19u);
    EXPECT_EQ(PatternValue(Classes, 1, 4), 0);
    EXPECT_EQ(PatternValue(Classes, 15, 3), 4);

    ElementSequence Bars;
    ElementSequence Spaces;
    for (std::size_t i = 5; i < 15; i += 2) {
        Bars.push_back(Classes[i]);
        Spaces.push_back(Classes[i + 1]);
    }
    EXPECT_EQ(Decoded(Bars, 0, 5, I2of5Table), Pair.substr(0, 1));
    EXPECT_EQ(Decoded(Spaces, 0, 5, I2of5Table), Pair.substr(1, 1));
}

INSTANTIATE_TEST_SUITE_P(AllDigits, I2of5RowTest,
                         ::testing::Values("01", "23", "45", "67", "89", "10", "32", "54", "76", "98"),
                         [](const auto& Info) { return "Pair" + Info.param; });

TEST(I2of5TableTest, HoldsTenDigits)
{
    ASSERT_EQ(I2of5Table.size(), 10u);
    for (const SymbolEntry& Row : I2of5Table) {
        EXPECT_TRUE(Row.Character >= '0' && Row.Character <= '9') << Row.Character;
        EXPECT_EQ(Row.Value, Row.Character - '0');
    }
}

TEST(SymbolReadTest, ReadsWholeZintSymbols)
{
    std::string Text;
    ASSERT_TRUE(testing::ReadCode39(DrawnClasses("CODE39", "QUINTREL-39 $/+%."), Text));
    EXPECT_EQ(Text, "QUINTREL-39 $/+%.");
    ASSERT_TRUE(testing::ReadI2of5(DrawnClasses("C25INTER", "0123456789"), Text));
    EXPECT_EQ(Text, "0123456789");
    // Odd-length data gets a leading 0 from zint.
    ASSERT_TRUE(testing::ReadI2of5(DrawnClasses("C25INTER", "12345"), Text));
    EXPECT_EQ(Text, "012345");
}

} // namespace
} // namespace quintrel
