/*
 * Tests AnnotationPaths, which gives each picture a PNG path in the output directory named after
 * its base name. Names that collide, taken in input order, get -2, -3 and so on.
 */
#include "cli/AnnotationNames.h"

#include <gtest/gtest.h>

namespace quintrel::cli {
namespace {

TEST(AnnotationNamesTest, SameNamesInDifferentDirectoriesGetNumbersInInputOrder)
{
    const std::vector<std::string> pictures = {"a/x.bmp", "b/x.BMP", "x-2.bmp", "c/y.bmp", "d/x.bmp", "plain"};
    // The extension is dropped before comparing, so x.BMP collides with x.bmp. "x-2.bmp" would
    // want x-2.png, already taken, so it becomes x-2-2. A name with no extension just gets ".png".
    EXPECT_EQ(AnnotationPaths(pictures, "out"),
              (std::vector<std::string>{"out/x.png", "out/x-2.png", "out/x-2-2.png", "out/y.png", "out/x-3.png",
                                        "out/plain.png"}));
}

TEST(AnnotationNamesTest, NamesKeepTheirBytes)
{
    // The trailing slash of the directory is not doubled, and the non-UTF-8 byte is kept.
    EXPECT_EQ(AnnotationPaths({"scans/caf\xe9.bmp"}, "out/"), std::vector<std::string>{"out/caf\xe9.png"});
}

} // namespace
} // namespace quintrel::cli
