/*
 * Checks how MergedResults combines successive reads. Each case adds a first Code 39 result at a
 * fixed area, then a second one, and the areas Take returns show whether the second widened the
 * first, merged into it, was left out, or stood as a code of its own. Code sets only the type,
 * text, area, band rows and orientation of each result. A second test checks Covers and Blocks
 * against a candidate rectangle.
 */
#include "reader/MergedResults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quintrel {
namespace {

// Read by a band over rows (columns, turned a quarter) BandFirst to BandLast.
Barcode Code(const std::string& Text, Rect Area, std::int32_t BandFirst = 0, std::int32_t BandLast = 0,
             std::int32_t Orientation = 0)
{
    Barcode code;
    code.Type = BarcodeType::Code39;
    code.Text = Text;
    code.Area = Area;
    code.BandFirst = BandFirst;
    code.BandLast = BandLast;
    code.Orientation = Orientation;
    return code;
}

struct SecondCase {
    const char* Name;
    Barcode Second;
    std::vector<Rect> Areas;  // of the results, in order
};

// A first code at [10, 10, 110, 60], then a second one.
TEST(MergedResults, OneCodeIsOneResultAndAnotherReadingOfItNone)
{
    // Left, top, right, bottom, as the widened areas show: a second read touching at x 110 and
    // reaching to 150, 70 turns this into {10, 10, 150, 70}.
    const Rect first{10, 10, 110, 60};
    const SecondCase cases[] = {
        {"same text touching widens the area", Code("ABC", {110, 20, 150, 70}), {{10, 10, 150, 70}}},
        {"same text of no height inside merges", Code("ABC", {20, 30, 100, 30}), {first}},
        {"same text far away is a second code", Code("ABC", {300, 10, 400, 60}), {first, {300, 10, 400, 60}}},
        {"another text overlapping is left out", Code("ABD", {50, 20, 200, 40}), {first}},
        {"another text touching is a second code", Code("XYZ", {110, 10, 200, 60}), {first, {110, 10, 200, 60}}},
        // Bars running into a halftone: the area measured below them, the band across them.
        {"same text whose band crossed it merges", Code("ABC", {10, 75, 110, 78}, 20, 90), {{10, 10, 110, 78}}},
        {"same text whose band did not reach it is a second code", Code("ABC", {10, 75, 110, 78}, 70, 90),
         {first, {10, 75, 110, 78}}},
        {"same text turned a quarter, its band across its columns", Code("ABC", {115, 10, 118, 60}, 40, 120, 90),
         {{10, 10, 118, 60}}},
    };
    for (const SecondCase& c : cases) {
        // A fresh MergedResults for each case, so nothing added in an earlier case can merge with
        // this one's codes.
        MergedResults results(4);
        results.Add(Code("ABC", first));
        results.Add(c.Second);
        std::vector<Rect> areas;
        // Only the areas are compared, in the order Take gives them, which is enough to tell a
        // merge from a second code or a result left out.
        for (const Barcode& code : results.Take()) areas.push_back(code.Area);
        EXPECT_EQ(areas, c.Areas) << c.Name;
    }
}

TEST(MergedResults, ACandidateIsPassedOverOnlyInsideACodeFound)
{
    MergedResults results(4);
    results.Add(Code("ABC", {10, 10, 110, 60}));
    // A candidate wholly inside the found area is covered, but one reaching past its right edge to
    // 300 is not, though Blocks still reports it because it overlaps the found code.
    EXPECT_TRUE(results.Covers({20, 30, 100, 37}));
    EXPECT_FALSE(results.Covers({20, 30, 300, 37}));
    EXPECT_TRUE(results.Blocks({20, 30, 300, 37}));
}

} // namespace
} // namespace quintrel
