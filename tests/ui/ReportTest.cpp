/*
 * Checks the text a read's results are shown as. ReportLines gives a count line, a time line and a
 * blank line, then five lines for each code (heading, data, area, check, blank) in list order.
 * ElapsedSecondsText is checked over a table of millisecond counts and locales, and
 * NoCodeFoundText against its exact text. Each test builds its code list with ListOf.
 */
#include "ui/Report.h"

#include <gtest/gtest.h>

namespace quintrel {
namespace {

FoundCodeList ListOf(std::initializer_list<FoundCode> Codes)
{
    FoundCodeList list;
    // Each code goes into the next free slot and Count follows it, so the list holds the codes in
    // the order given.
    for (const FoundCode& code : Codes) list.Items[static_cast<std::size_t>(list.Count++)] = code;
    return list;
}

TEST(ReportLines, OneInterleavedCodeGivesCountTimeAndItsFiveLines)
{
    // Each code is braced as its area, its data text and whether its check passed; the area prints
    // in the same order it is given.
    const FoundCodeList codes = ListOf({{{120, 340, 415, 392}, "12345670", true}});
    const QStringList expected = {"Total Codes Found: 1", "Total Time Elapsed: 0.047 s.", "", "*** Code N. 1 ***",
                                  "Data: 12345670",       "Area: 120,340,415,392",        "Check: Valid", ""};
    // The C locale fixes the decimal point, so 47 ms reads as "0.047 s." whatever the machine's
    // locale.
    EXPECT_EQ(ReportLines(codes, 47, QLocale::c()), expected);
}

TEST(ReportLines, CodesAreNumberedInTheOrderFoundWithTheirOwnCheck)
{
    const FoundCodeList codes = ListOf({{{1, 2, 3, 4}, "ABC", true}, {{10, 20, 30, 40}, "-1", false}});
    const QStringList lines = ReportLines(codes, 2000, QLocale::c());
    // Three header lines plus five per code: 3 + 2 × 5 = 13 for two codes.
    ASSERT_EQ(lines.size(), 3 + 2 * 5);
    EXPECT_EQ(lines[0], "Total Codes Found: 2");
    EXPECT_EQ(lines[1], "Total Time Elapsed: 2 s.");
    // mid(8) skips the three header lines and the first code's five, leaving the second code's
    // block; a false check reads "Not found or invalid".
    EXPECT_EQ(lines.mid(8), (QStringList{"*** Code N. 2 ***", "Data: -1", "Area: 10,20,30,40",
                                         "Check: Not found or invalid", ""}));
}

TEST(ReportLines, DataIsEightBitText)
{
    const FoundCodeList codes = ListOf({{{0, 0, 1, 1}, "A\xC4Z", true}});
    // Index 4 is the first code's data line; each byte becomes the character of the same value, so
    // 0xC4 reads as U+00C4.
    EXPECT_EQ(ReportLines(codes, 0, QLocale::c())[4], QStringLiteral("Data: A\u00C4Z"));
}

TEST(ReportLines, NegativeAreaValuesAreWrittenWithTheirSign)
{
    const FoundCodeList codes = ListOf({{{-5, 0, 7, -1}, "1", true}});
    // Index 5 is the area line: the values joined by commas with no spaces, each keeping its minus
    // sign.
    EXPECT_EQ(ReportLines(codes, 0, QLocale::c())[5], "Area: -5,0,7,-1");
}

struct SecondsCase {
    std::uint32_t Milliseconds;
    QLocale::Language Language;
    const char* Expected;
};

class ElapsedSeconds : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(ElapsedSeconds, GeneralDecimalFormWithTheLocaleSeparatorAndNoGrouping)
{
    const SecondsCase& c = GetParam();
    EXPECT_EQ(ElapsedSecondsText(c.Milliseconds, QLocale(c.Language)), QString::fromUtf8(c.Expected));
}

// Whole seconds drop the fraction, trailing zeros go (1500 gives "1.5"), English gets no thousands
// grouping, and the largest 32-bit count still prints exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, ElapsedSeconds,
    ::testing::Values(SecondsCase{47, QLocale::C, "0.047"}, SecondsCase{1500, QLocale::C, "1.5"},
                      SecondsCase{2000, QLocale::C, "2"}, SecondsCase{0, QLocale::C, "0"},
                      SecondsCase{1, QLocale::C, "0.001"}, SecondsCase{1234567, QLocale::English, "1234.567"},
                      SecondsCase{4294967295u, QLocale::C, "4294967.295"},
                      SecondsCase{47, QLocale::German, "0,047"}, SecondsCase{1234567, QLocale::German, "1234,567"},
                      SecondsCase{2000, QLocale::German, "2"},
                      // Locales with digits of their own still get 0 to 9, with their separator.
                      SecondsCase{1500, QLocale::Arabic, "1\u066B5"}, SecondsCase{47, QLocale::Persian, "0\u066B047"}));

TEST(NoCodeFound, TheTextEndsEachOfItsEightLinesWithLineFeedThenCarriageReturn)
{
    // Every line ends with a line feed and then a carriage return, the blank lines included.
    EXPECT_EQ(NoCodeFoundText(), QStringLiteral("No code found !\n\r"
                                                "\n\r"
                                                "You can try to:\n\r"
                                                "\n\r"
                                                "- Increase the Virtual Laser head size\n\r"
                                                "- Decrease the Virtual Laser moving step\n\r"
                                                "- Adjust the expected min and max code len\n\r"
                                                "- Verify the correct code type choice\n\r"));
    // The window joins NoCodeFoundLines with line feeds for its information box, so it must hold
    // one entry per line of the text.
    EXPECT_EQ(NoCodeFoundLines().size(), 8);
}

} // namespace
} // namespace quintrel
