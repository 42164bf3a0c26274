/*
 * Tests the steps that turn element classes into text. PatternValue reads a group of elements as a
 * binary number, each wide element a 1. FindStartPattern and FindStopPattern bound the data
 * between a start and a stop pattern. ExtractCode39Elements or SplitBarsAndSpaces pick out the
 * data elements, and DecodePatterns looks each group up in Code39Table or I2of5Table. Several
 * cases narrow the span the searches see, to show that they read nothing past it and leave Pos or
 * Stop unchanged when they fail.
 */
#include "engine/Code39.h"
#include "engine/ElementClass.h"
#include "engine/Interleaved2of5.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace quintrel {
namespace {

// Classes of elements spelled w/n, alternating bar and space from the first.
ElementSequence Spelled(std::string_view Elements, bool FirstIsBar = true)
{
    ElementSequence Classes;
    bool Bar = FirstIsBar;
    for (const char Element : Elements) {
        const int Kind = Element == 'w' ? ecWideBar : ecNarrowBar;
        // A space takes the class one above the bar of its width, so Kind + 1 gives the matching
        // space.
        Classes.push_back(static_cast<std::uint8_t>(Bar ? Kind : Kind + 1));
        Bar = !Bar;
    }
    return Classes;
}

ElementSequence Joined(std::initializer_list<ElementSequence> Parts)
{
    ElementSequence Classes;
    for (const ElementSequence& Part : Parts) Classes.insert(Classes.end(), Part.begin(), Part.end());
    return Classes;
}

// The spelling of a digit pair: bar digit element, space digit element, ...
std::string InterleavedSpelling(std::string_view BarDigit, std::string_view SpaceDigit)
{
    std::string Elements;
    // Element i of the bar digit comes before element i of the space digit; SpaceDigit must be at
    // least as long as BarDigit.
    for (std::size_t i = 0; i < BarDigit.size(); ++i) Elements += {BarDigit[i], SpaceDigit[i]};
    return Elements;
}

const ElementSequence Separator = {ecExtraWideSpace};
const ElementSequence Gap = {ecNarrowSpace};
// As bits 010010100, the start and stop character is 128 + 16 + 4 = 148, the pattern value given
// to the Code 39 searches.
constexpr std::string_view Star = "nwnnwnwnn";

TEST(WideBitTest, OnlyWideBarsAndSpacesCount)
{
    EXPECT_EQ(WideBit(ecExtraWideBar), 0);
    EXPECT_EQ(WideBit(ecExtraWideSpace), 0);
    EXPECT_EQ(WideBit(ecWideBar), 1);
    EXPECT_EQ(WideBit(ecWideSpace), 1);
    EXPECT_EQ(WideBit(ecNarrowBar), 0);
    EXPECT_EQ(WideBit(ecNarrowSpace), 0);
}

struct PatternValueCase {
    ElementSequence Elements;
    std::int32_t First;
    std::int32_t Count;
    std::int32_t Expected;
};

class PatternValueTest : public ::testing::TestWithParam<PatternValueCase> {};

TEST_P(PatternValueTest, FirstElementIsMostSignificant)
{
    const PatternValueCase& c = GetParam();
    EXPECT_EQ(PatternValue(c.Elements, c.First, c.Count), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, PatternValueTest,
    ::testing::Values(PatternValueCase{{ecWideBar, ecNarrowSpace, ecNarrowBar}, 0, 3, 4},
                      PatternValueCase{{ecNarrowBar, ecNarrowSpace, ecWideBar}, 0, 3, 1},
                      // Extra-wide elements read as narrow.
                      PatternValueCase{{ecExtraWideBar, ecExtraWideSpace, ecWideBar, ecWideSpace, ecNarrowBar,
                                        ecNarrowSpace},
                                       0, 6, 12},
                      PatternValueCase{{ecNarrowBar, ecWideSpace, ecWideBar, ecNarrowSpace}, 1, 2, 3},
                      PatternValueCase{{ecWideBar}, 1, 0, 0},
                      // A group reaching outside the sequence matches nothing.
                      PatternValueCase{{ecNarrowBar, ecNarrowSpace, ecNarrowBar}, 1, 3, -1},
                      PatternValueCase{{ecNarrowBar, ecNarrowSpace, ecNarrowBar}, -1, 2, -1}));

// Separator at 0, "*" at 1-9, gap, "A" at 11-19, gap, "B" at 21-29, gap, "*" at 31-39, separator at 40.
class Code39SegmentTest : public ::testing::Test {
protected:
    // Each character is nine elements followed by one narrow gap, so characters start ten apart:
    // 1, 11, 21, 31.
    const ElementSequence Classes = Joined({Separator, Spelled(Star), Gap, Spelled("wnnnnwnnw"), Gap,
                                            Spelled("nnwnnwnnw"), Gap, Spelled(Star), Separator});
    static constexpr std::int32_t SegmentEnd = 40;
};

TEST_F(Code39SegmentTest, DecodesBetweenStartAndStop)
{
    ASSERT_EQ(Classes.size(), 41u);
    std::int32_t Pos = 1;
    // After SegmentEnd come the character width 9, gap 1, minimum length 2, the pattern value 148
    // and its width 9. The start at 1 matches, and Pos moves past it and its gap to 1 + 9 + 1 =
    // 11.
    ASSERT_TRUE(FindStartPattern(Classes, Pos, SegmentEnd, 9, 1, 2, 148, 9));
    EXPECT_EQ(Pos, 11);

    std::int32_t Stop = SegmentEnd;
    // Lengths 2 to 15 are tried from Pos. 11 + 2 * 10 = 31 holds the stop, while three characters
    // would put it at 41, past the segment end.
    ASSERT_TRUE(FindStopPattern(Classes, Pos, Stop, 9, 1, 2, 15, 148, 9));
    EXPECT_EQ(Stop, 31);

    // The gaps at 20 and 30 are dropped. The stop's first element at 31 comes along, but
    // DecodePatterns reads only whole groups of nine.
    const ElementSequence Data = ExtractCode39Elements(Classes, Pos, Stop);
    ElementSequence Expected(Classes.begin() + 11, Classes.begin() + 20);
    Expected.insert(Expected.end(), Classes.begin() + 21, Classes.begin() + 30);
    Expected.push_back(Classes[31]);
    EXPECT_EQ(Data, Expected);

    std::string Text;
    ASSERT_TRUE(DecodePatterns(Data, 9, Code39Table, Text));
    EXPECT_EQ(Text, "AB");
}

TEST_F(Code39SegmentTest, NoRoomForMinLenLeavesPos)
{
    // Limit = 40 - (9 + 3 * 10) = 1: no position is tried.
    std::int32_t Pos = 1;
    EXPECT_FALSE(FindStartPattern(Classes, Pos, SegmentEnd, 9, 1, 3, 148, 9));
    EXPECT_EQ(Pos, 1);
}

TEST(I2of5SegmentTest, DecodesBarDigitFirst)
{
    // Separator at 0, start 1-4, the pair "38" at 5-14, stop 15-17, separator at 18.
    const ElementSequence Classes = Joined(
        {Separator, Spelled("nnnn"), Spelled(InterleavedSpelling("wwnnn", "wnnwn")), Spelled("wnn"), Separator});
    std::int32_t Pos = 1;
    // Interleaved 2 of 5 has no gaps: width 5, gap 0. Its start nnnn has value 0 over 4 elements,
    // so Pos lands on 1 + 4 = 5.
    ASSERT_TRUE(FindStartPattern(Classes, Pos, 18, 5, 0, 2, 0, 4));
    EXPECT_EQ(Pos, 5);
    std::int32_t Stop = 18;
    // The stop wnn has value 4 over 3 elements; length 2 puts it at 5 + 2 * 5 = 15.
    ASSERT_TRUE(FindStopPattern(Classes, Pos, Stop, 5, 0, 2, 15, 4, 3));
    EXPECT_EQ(Stop, 15);

    ElementSequence Bars;
    ElementSequence Spaces;
    SplitBarsAndSpaces(Classes, Pos, Stop, Bars, Spaces);
    // Elements 5 to 15, the stop's first bar included, alternate from Bars. The bars are the bar
    // digit's w w n n n plus one wide bar more, and the spaces are the space digit's five
    // elements.
    EXPECT_EQ(Bars, ElementSequence({2, 2, 4, 4, 4, 2}));
    EXPECT_EQ(Spaces, ElementSequence({3, 5, 5, 3, 5}));

    std::string BarDigits;
    std::string SpaceDigits;
    ASSERT_TRUE(DecodePatterns(Bars, 5, I2of5Table, BarDigits));
    ASSERT_TRUE(DecodePatterns(Spaces, 5, I2of5Table, SpaceDigits));
    EXPECT_EQ(InterleaveDigits(BarDigits, 1, SpaceDigits), "38");
}

TEST(I2of5SegmentTest, OneDigitLeavesNoPair)
{
    // Separator at 0, start 1-4, one digit's elements at 5-9, stop 10-12, separator at 13.
    const ElementSequence Classes =
        Joined({Separator, Spelled("nnnn"), Spelled("wnwnn"), Spelled("wnn"), Separator});
    std::int32_t Pos = 1;
    ASSERT_TRUE(FindStartPattern(Classes, Pos, 13, 5, 0, 1, 0, 4));
    std::int32_t Stop = 13;
    ASSERT_TRUE(FindStopPattern(Classes, Pos, Stop, 5, 0, 1, 15, 4, 3));
    EXPECT_EQ(Stop, 10);

    ElementSequence Bars;
    ElementSequence Spaces;
    SplitBarsAndSpaces(Classes, Pos, Stop, Bars, Spaces);
    // Elements 5 to 10 split into three and three, short of the five a digit needs. So both
    // decodes succeed with empty text and no pair is formed.
    EXPECT_EQ(Bars.size(), 3u);
    EXPECT_EQ(Spaces.size(), 3u);
    std::string BarDigits = "x";
    std::string SpaceDigits = "x";
    EXPECT_TRUE(DecodePatterns(Bars, 5, I2of5Table, BarDigits));
    EXPECT_TRUE(DecodePatterns(Spaces, 5, I2of5Table, SpaceDigits));
    EXPECT_EQ(BarDigits, "");
    EXPECT_EQ(InterleaveDigits(BarDigits, 0, SpaceDigits), "");
}

// Narrow elements with a wide bar at 1 and separators at 0 and 9; start pattern nnnn.
struct StartCase {
    const char* Name;
    std::size_t Visible;  // elements of the array that the span shows
    std::int32_t Pos;
    std::int32_t MinLen;
    bool Found;
    std::int32_t PosAfter;
    friend void PrintTo(const StartCase& c, std::ostream* Out) { *Out << c.Name; }
};

class FindStartPatternTest : public ::testing::TestWithParam<StartCase> {
protected:
    // Element 1 is wide, so the first place where four narrow elements start is 2; a match there
    // moves Pos past its four elements, to 6.
    static constexpr std::array<std::uint8_t, 10> Classes = {1, 2, 5, 4, 5, 4, 5, 4, 5, 1};
};

TEST_P(FindStartPatternTest, SearchesFromPosBelowLimit)
{
    const StartCase& c = GetParam();
    std::int32_t Pos = c.Pos;
    // Positions from Pos below the limit 9 - (4 + MinLen * 5) are tried; a failure leaves Pos as
    // it was.
    EXPECT_EQ(FindStartPattern(std::span(Classes).first(c.Visible), Pos, 9, 5, 0, c.MinLen, 0, 4), c.Found);
    EXPECT_EQ(Pos, c.PosAfter);
}

// In NegativePosSkipsOutside, positions -3 to -1 reach before element 0 and give no value, so the
// search goes on to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindStartPatternTest,
    ::testing::Values(StartCase{"FirstMatchWins", 10, 0, 0, true, 6},
                      StartCase{"FromPos", 10, 3, 0, true, 7},
                      // Limit = 9 - 4 = 5.
                      StartCase{"PosAtLimit", 10, 5, 0, false, 5},
                      StartCase{"LastBeforeLimit", 10, 4, 0, true, 8},
                      // Limit = 9 - (4 + 5) = 0.
                      StartCase{"MinLenLeavesNoRoom", 10, 2, 1, false, 2},
                      StartCase{"NegativePosSkipsOutside", 10, -3, 0, true, 6},
                      // The pattern at 2 would need element 5, beyond the span.
                      StartCase{"PatternPastSpanEnd", 5, 2, 0, false, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Stop pattern wnn at 5 (k = 1) and at 10 (k = 2), the last one ending on the separator at 12.
struct StopCase {
    const char* Name;
    std::size_t Visible;
    std::int32_t MinLen;
    std::int32_t MaxLen;
    bool Found;
    std::int32_t StopAfter;
    friend void PrintTo(const StopCase& c, std::ostream* Out) { *Out << c.Name; }
};

class FindStopPatternTest : public ::testing::TestWithParam<StopCase> {
protected:
    static constexpr std::array<std::uint8_t, 13> Classes = {4, 5, 4, 5, 4, 2, 5, 4, 5, 4, 2, 5, ecExtraWideSpace};
};

TEST_P(FindStopPatternTest, LongestFittingMatchWins)
{
    const StopCase& c = GetParam();
    std::int32_t Stop = 12;
    // From Pos 0, length k puts the stop at 5k, and it must end no later than Stop. The longest
    // fitting length from MinLen to MaxLen wins, and a failure leaves Stop at 12.
    EXPECT_EQ(FindStopPattern(std::span(Classes).first(c.Visible), 0, Stop, 5, 0, c.MinLen, c.MaxLen, 4, 3),
              c.Found);
    EXPECT_EQ(Stop, c.StopAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindStopPatternTest,
    ::testing::Values(StopCase{"LongestWins", 13, 1, 5, true, 10},
                      StopCase{"MaxLenCaps", 13, 1, 1, true, 5},
                      StopCase{"NoLengthMatches", 13, 3, 5, false, 12},
                      StopCase{"MinLenAboveMaxLen", 13, 2, 1, false, 12},
                      // Without the separator in view, k = 2 cannot be read and k = 1 is taken.
                      StopCase{"PatternPastSpanEnd", 12, 1, 5, true, 5}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FindStopPatternTest, PatternMustEndByTheSegmentEnd)
{
    constexpr std::array<std::uint8_t, 8> Classes = {4, 5, 4, 5, 4, 2, 5, 4};
    std::int32_t Stop = 6;  // the pattern at 5 would end at 7
    EXPECT_FALSE(FindStopPattern(Classes, 0, Stop, 5, 0, 1, 1, 4, 3));
    EXPECT_EQ(Stop, 6);
}

TEST(ExtractCode39ElementsTest, DropsEveryTenthElementFromStart)
{
    ElementSequence Classes(25);
    for (std::size_t i = 0; i < Classes.size(); ++i) Classes[i] = static_cast<std::uint8_t>(i);
    ElementSequence Expected = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23};
    // Counting from Start 3, elements 12 and 22 are the gaps after each character; Stop 23 itself
    // is kept.
    EXPECT_EQ(ExtractCode39Elements(Classes, 3, 23), Expected);
    // Past the end of the classes nothing is read.
    Expected.push_back(24);
    EXPECT_EQ(ExtractCode39Elements(Classes, 3, 40), Expected);
}

TEST(SplitBarsAndSpacesTest, AlternatesFromStartWithinClasses)
{
    const ElementSequence Classes = {9, 10, 11, 12, 13, 14};
    ElementSequence Bars = {99};
    ElementSequence Spaces = {99};
    // Elements 1 to 4, Stop included, go to Bars first. The old {99} entries are replaced, and
    // Stop 20 is later cut to the last element.
    SplitBarsAndSpaces(Classes, 1, 4, Bars, Spaces);
    EXPECT_EQ(Bars, ElementSequence({10, 12}));
    EXPECT_EQ(Spaces, ElementSequence({11, 13}));
    SplitBarsAndSpaces(Classes, 3, 20, Bars, Spaces);
    EXPECT_EQ(Bars, ElementSequence({12, 14}));
    EXPECT_EQ(Spaces, ElementSequence({13}));
}

TEST(DecodePatternsTest, ShortSequenceGivesEmptyText)
{
    std::string Text = "old";
    // Eight elements hold no whole group of nine, so the call succeeds and Text is emptied.
    EXPECT_TRUE(DecodePatterns(Spelled("nwnnwnwn"), 9, Code39Table, Text));
    EXPECT_EQ(Text, "");
}

TEST(DecodePatternsTest, UnknownGroupFails)
{
    // "*", then nine narrow elements, which no row holds, then "*".
    const ElementSequence Elements = Joined({Spelled(Star), Spelled("nnnnnnnnn"), Spelled(Star)});
    std::string Text = "old";
    // A failed decode leaves Text as it was.
    EXPECT_FALSE(DecodePatterns(Elements, 9, Code39Table, Text));
    EXPECT_EQ(Text, "old");
}

TEST(DecodePatternsTest, ExtraWideReadsAsNarrow)
{
    ElementSequence Elements = Spelled(Star);
    // The three changed elements were narrow in the star, so reading extra-wide as narrow keeps
    // the value 148.
    Elements.front() = ecExtraWideBar;
    Elements[2] = ecExtraWideBar;
    Elements[3] = ecExtraWideSpace;
    std::string Text;
    ASSERT_TRUE(DecodePatterns(Elements, 9, Code39Table, Text));
    EXPECT_EQ(Text, "*");
}

TEST(DecodePatternsTest, NoCharacterWidthFails)
{
    std::string Text;
    EXPECT_FALSE(DecodePatterns(Spelled(Star), 0, Code39Table, Text));
}

TEST(TableLookupTest, FirstRowWinsAndMissingRowsGiveNulOrZero)
{
    // Rows hold character, pattern and value. 'a' appears twice, and each lookup returns the first
    // row that matches.
    constexpr std::array<SymbolEntry, 3> Table = {{{'a', 5, 7}, {'b', 5, 8}, {'a', 6, 9}}};
    EXPECT_EQ(CharacterByPattern(5, Table), 'a');
    EXPECT_EQ(CharacterByPattern(4, Table), '\0');
    EXPECT_EQ(ValueByCharacter('a', Table), 7);
    EXPECT_EQ(ValueByCharacter('c', Table), 0);
    EXPECT_EQ(CharacterByValue(9, Table), 'a');
    EXPECT_EQ(CharacterByValue(0, Table), '\0');

    // ValueByCharacter gives 0 for '*' and for the unknown 'a' alike. No row has value 43, the
    // modulus of the Code 39 check.
    EXPECT_EQ(CharacterByPattern(148, Code39Table), '*');
    EXPECT_EQ(CharacterByPattern(0, I2of5Table), '\0');
    EXPECT_EQ(ValueByCharacter('*', Code39Table), 0);
    EXPECT_EQ(ValueByCharacter('a', Code39Table), 0);
    EXPECT_EQ(CharacterByValue(0, Code39Table), '0');
    EXPECT_EQ(CharacterByValue(43, Code39Table), '\0');
}

TEST(InterleaveDigitsTest, BarDigitFirstInEachPair)
{
    // Count is the number of pairs taken: 2 of 3 gives "1234".
    EXPECT_EQ(InterleaveDigits("135", 3, "246"), "123456");
    EXPECT_EQ(InterleaveDigits("135", 2, "246"), "1234");
    // Only whole pairs: a shorter space text is not read past its end.
    EXPECT_EQ(InterleaveDigits("135", 3, "2"), "12");
}

} // namespace
} // namespace quintrel
