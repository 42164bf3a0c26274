#include "batch/AnnotationNames.h"

#include <gtest/gtest.h>

namespace quintrel::batch {
namespace {

TEST(AnnotationNamesTest, SameNamesInDifferentDirectoriesGetNumbersInInputOrder)
{
    const std::vector<std::string> pictures = {"a/x.bmp", "b/x.BMP", "x-2.bmp", "c/y.bmp", "d/x.bmp", "plain"};
    EXPECT_EQ(AnnotationStems(pictures, "out"),
              (std::vector<std::string>{"out/x", "out/x-2", "out/x-2-2", "out/y", "out/x-3", "out/plain"}));
}

// A page P of a file of several pages is STEM-pP.png: no stem may be another's page name.
TEST(AnnotationNamesTest, PageNamesNeverMeetAnotherFilesName)
{
    EXPECT_EQ(AnnotationStems({"scan.tif", "scan-p2.png", "a-p1.bmp", "a.tif", "b-px.bmp", "b.bmp"}, "o"),
              (std::vector<std::string>{"o/scan", "o/scan-p2-2", "o/a-p1", "o/a-2", "o/b-px", "o/b"}));
    EXPECT_EQ(AnnotationPath("o/scan", 1, 1), "o/scan.png");
    EXPECT_EQ(AnnotationPath("o/scan", 3, 12), "o/scan-p3.png");
}

TEST(AnnotationNamesTest, NamesKeepTheirBytes)
{
    EXPECT_EQ(AnnotationStems({"scans/caf\xe9.bmp"}, "out/"), std::vector<std::string>{"out/caf\xe9"});
}

// The longest stems are cut, without splitting a character, so that a repeat number and a
// page number still fit the folder's limit on a name.
TEST(AnnotationNamesTest, LongNamesAreShortenedToFitWithTheirSuffixes)
{
    const std::string longStem(251, 'n');
    const std::string accented = std::string(227, 'a') + "\xc3\xa9\xc3\xa9";  // the limit falls inside the first é
    const std::vector<std::string> stems = AnnotationStems({longStem + ".bmp", "x/" + longStem + ".bmp", accented + ".png"}, "o");
    ASSERT_EQ(stems.size(), 3u);
    for (const std::string& stem : stems) {
        const std::string name = AnnotationPath(stem, 99999, 99999).substr(2);
        EXPECT_LE(name.size() + std::string("-99").size(), MaxFileNameBytes) << name;
    }
    EXPECT_EQ(stems[1], stems[0] + "-2");
    EXPECT_EQ(stems[2], "o/" + std::string(227, 'a'));  // the cut falls before the split character
}

} // namespace
} // namespace quintrel::batch
