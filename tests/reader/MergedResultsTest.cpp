#include "reader/MergedResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel {
namespace {

Barcode Code(const std::string& Text, Rect Area)
{
    Barcode code;
    code.Type = BarcodeType::Code39;
    code.Text = Text;
    code.Area = Area;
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
    const Rect first{10, 10, 110, 60};
    const SecondCase cases[] = {
        {"same text touching widens the area", Code("ABC", {110, 20, 150, 70}), {{10, 10, 150, 70}}},
        {"same text of no height inside merges", Code("ABC", {20, 30, 100, 30}), {first}},
        {"same text far away is a second code", Code("ABC", {300, 10, 400, 60}), {first, {300, 10, 400, 60}}},
        {"another text overlapping is left out", Code("ABD", {50, 20, 200, 40}), {first}},
        {"another text touching is a second code", Code("XYZ", {110, 10, 200, 60}), {first, {110, 10, 200, 60}}},
    };
    for (const SecondCase& c : cases) {
        MergedResults results(4);
        results.Add(Code("ABC", first));
        results.Add(c.Second);
        std::vector<Rect> areas;
        for (const Barcode& code : results.Take()) areas.push_back(code.Area);
        EXPECT_EQ(areas, c.Areas) << c.Name;
    }
}

TEST(MergedResults, ACandidateIsPassedOverOnlyInsideACodeFound)
{
    MergedResults results(4);
    results.Add(Code("ABC", {10, 10, 110, 60}));
    EXPECT_TRUE(results.Covers({20, 30, 100, 37}));
    EXPECT_FALSE(results.Covers({20, 30, 300, 37}));
    EXPECT_TRUE(results.Blocks({20, 30, 300, 37}));
}

} // namespace
} // namespace quintrel
