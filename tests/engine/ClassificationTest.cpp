/*
 * Tests ClassifyElements, which turns a band of signed run widths (bars positive, spaces negative)
 * into one element class per run. It also gives the starting column of each run, counted from the
 * band's first run. A run no wider than the threshold X is narrow, one up to 4X is wide, and
 * anything wider is extra-wide. A space takes the class one above its bar's. Both output vectors
 * take the size of each band, so a caller may reuse them.
 */
#include "engine/Classification.h"
#include "engine/WidthEstimation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quintrel {
namespace {

using Runs = std::vector<std::int32_t>;

struct Classified {
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
};

Classified Classify(const Runs& Band, std::int32_t WideThreshold)
{
    Classified Result;
    ClassifyElements(Band.data(), static_cast<std::int32_t>(Band.size()), Result.Classes, WideThreshold,
                     Result.Offsets);
    return Result;
}

TEST(ClassifyElementsTest, ClassesAndOffsetsOfABandBetweenTwoQuietZones)
{
    const Runs Band = {-30, 3, -3, 7, -3, 3, -7, 1, -3, 3, -7, 3, -3, 6, -30};
    const Classified C = Classify(Band, 4);
    // With X = 4: 3 is narrow (4, 5), 6 and 7 are wide (2, 3), and 30, above 16, is extra-wide
    // (1). Each offset is the sum of the widths before its run: 0, 30, 30 + 3, ...
    EXPECT_EQ(C.Classes, (std::vector<std::uint8_t>{1, 4, 5, 2, 5, 4, 3, 4, 5, 4, 3, 4, 5, 2, 1}));
    EXPECT_EQ(C.Offsets, (std::vector<std::int32_t>{0, 30, 33, 36, 43, 46, 49, 56, 57, 60, 63, 70, 73, 76, 82}));
}

// Comparisons are strict: X itself is narrow and 4X itself is wide. Each width is tried as a
// bar and as a space, alone in its band.
TEST(ClassifyElementsTest, BoundariesOfTheThreeWidthClasses)
{
    struct Case {
        std::int32_t Threshold;
        std::int32_t Width;
        ElementClass BarClass;
    };
    const Case Cases[] = {
        {4, 4, ecNarrowBar}, {4, 5, ecWideBar},      {4, 16, ecWideBar},      {4, 17, ecExtraWideBar},
        {1, 1, ecNarrowBar}, {1, 2, ecWideBar},      {1, 4, ecWideBar},       {1, 5, ecExtraWideBar},
        {2, 2, ecNarrowBar}, {2, 3, ecWideBar},      {2, 8, ecWideBar},       {2, 9, ecExtraWideBar},
        {47, 47, ecNarrowBar}, {47, 188, ecWideBar}, {47, 189, ecExtraWideBar},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "X " << C.Threshold << ", width " << C.Width);
        const Classified Bar = Classify({C.Width}, C.Threshold);
        const Classified Space = Classify({-C.Width}, C.Threshold);
        EXPECT_EQ(Bar.Classes, std::vector<std::uint8_t>{C.BarClass});
        EXPECT_EQ(Space.Classes, std::vector<std::uint8_t>{static_cast<std::uint8_t>(C.BarClass + 1)});
        EXPECT_EQ(Bar.Offsets, std::vector<std::int32_t>{0});
        EXPECT_EQ(Space.Offsets, std::vector<std::int32_t>{0});
    }
}

// The estimator gives 2 for a band whose elements are all 3 wide, so none of them is narrow.
TEST(ClassifyElementsTest, BandOfOneWidthIsAllWide)
{
    const Runs Band = {3, -3, 3, -3};
    const std::int32_t Threshold = EstimateWideThreshold(Band.data(), static_cast<std::int32_t>(Band.size()));
    // Every width of 3 is above 2, so each element is wide.
    ASSERT_EQ(Threshold, 2);
    EXPECT_EQ(Classify(Band, Threshold).Classes, (std::vector<std::uint8_t>{ecWideBar, ecWideSpace, ecWideBar,
                                                                             ecWideSpace}));
}

TEST(ClassifyElementsTest, OffsetsAreRunningSumsEndingAtTheBandWidth)
{
    const Runs Band = {-12, 2, -1, 9, -4, 1, -2, 5, -130};
    const Classified C = Classify(Band, 3);
    ASSERT_EQ(C.Offsets.size(), Band.size());
    std::int32_t Column = 0;
    for (std::size_t i = 0; i < Band.size(); ++i) {
        EXPECT_EQ(C.Offsets[i], Column) << "element " << i;
        Column += std::abs(Band[i]);
    }
    // 12 + 2 + 1 + 9 + 4 + 1 + 2 + 5 = 36 is the last offset, and 36 + 130 = 166 is the band's
    // whole width.
    EXPECT_EQ(C.Offsets.back() + std::abs(Band.back()), 166);
}

// The driver keeps its vectors from band to band; a shorter or empty band must not leave old entries.
TEST(ClassifyElementsTest, ReusedVectorsTakeTheSizeOfEachBand)
{
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
    const Runs Long = {-40, 3, -3, 9, -3, 3, -40};
    ClassifyElements(Long.data(), static_cast<std::int32_t>(Long.size()), Classes, 4, Offsets);
    ASSERT_EQ(Classes.size(), Long.size());

    const Runs Short = {2, -6};
    ClassifyElements(Short.data(), static_cast<std::int32_t>(Short.size()), Classes, 4, Offsets);
    // With X = 4, 2 is a narrow bar and 6 a wide space; none of the long band's seven entries
    // remain.
    EXPECT_EQ(Classes, (std::vector<std::uint8_t>{ecNarrowBar, ecWideSpace}));
    EXPECT_EQ(Offsets, (std::vector<std::int32_t>{0, 2}));

    // A null band with count 0 is accepted and empties both vectors.
    ClassifyElements(nullptr, 0, Classes, 4, Offsets);
    EXPECT_TRUE(Classes.empty());
    EXPECT_TRUE(Offsets.empty());
}

} // namespace
} // namespace quintrel
