#include "engine/WidthEstimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quintrel {
namespace {

using Runs = std::vector<std::int32_t>;

// Widths given as (width, how many), laid out as alternating bars and spaces.
Runs AlternatingBand(const std::vector<std::pair<std::int32_t, std::int32_t>>& WidthCounts)
{
    Runs Band;
    for (const auto& [Width, Count] : WidthCounts)
        for (std::int32_t k = 0; k < Count; ++k)
            Band.push_back(Band.size() % 2 == 0 ? Width : -Width);
    return Band;
}

WidthEstimate Estimate(const Runs& Band)
{
    return EstimateWidths(Band.data(), static_cast<std::int32_t>(Band.size()));
}

// The signed value a 32-bit two's complement computation ends with.
std::int32_t Wrap32(std::int64_t Value)
{
    const std::int64_t Low = Value & 0xFFFFFFFFLL;
    return static_cast<std::int32_t>(Low >= 0x80000000LL ? Low - 0x100000000LL : Low);
}

const Runs BandWithANoiseBar = {-30, 3, -3, 7, -3, 3, -7, 1, -3, 3, -7, 3, -3, 6, -30};

TEST(MergeNoiseRunsTest, SumsTheRunAfterTheNoiseIntoTheOpenSlot)
{
    std::vector<std::int32_t> Merged;
    MergeNoiseRuns(BandWithANoiseBar.data(), static_cast<std::int32_t>(BandWithANoiseBar.size()), Merged);
    EXPECT_EQ(Merged, (Runs{-30, 3, -3, 7, -3, 3, -7, 0, -7, 3, -3, 6, -30}));
}

TEST(MergeNoiseRunsTest, Cases)
{
    struct Case {
        const char* Name;
        Runs Input;
        Runs Merged;
    };
    const Case Cases[] = {
        {"empty", {}, {}},
        {"no noise", {4, -2, 9}, {4, -2, 9}},
        {"noise only", {1, -1, 1}, {}},
        {"run after noise joins the next regular run", {5, -1, 3, -4, 6}, {5, -1, 6}},
        {"noise after noise is swallowed unseen", {4, -1, 1, -4}, {4, -3}},
        {"leading noise", {1, -4, 6, -4}, {2, -4}},
        {"trailing noise is dropped", {-4, 6, -4, 1}, {-4, 6, -4}},
        {"open slot left at the end is dropped", {5, -1, 3}, {5}},
        {"noise then its follower only", {-1, 1}, {}},
    };
    // One vector for all cases: the merge must replace what a previous band left in it.
    std::vector<std::int32_t> Merged = {99, 99, 99, 99, 99, 99, 99, 99};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        MergeNoiseRuns(C.Input.data(), static_cast<std::int32_t>(C.Input.size()), Merged);
        EXPECT_EQ(Merged, C.Merged);
    }
}

TEST(EstimateWidthsTest, NarrowThreeAndWideSixGiveThresholdFour)
{
    const WidthEstimate E = Estimate(BandWithANoiseBar);

    std::array<std::int32_t, 64> Histogram{};
    Histogram[0] = 1; // the merged 0, which nothing reads
    Histogram[3] = 6;
    Histogram[6] = 4; // 1 + 1 x 3 from its neighbour 7
    Histogram[7] = 3;
    Histogram[30] = 2;
    EXPECT_EQ(E.WidthHistogram, Histogram);

    std::array<std::int32_t, 64> Score = Histogram;
    Score[3] = 30; // 6 + 6 x 4
    Score[6] = 28; // 4 + 6 x 4
    EXPECT_EQ(E.WidthScore, Score);

    EXPECT_EQ(E.NarrowWidth, 3);
    EXPECT_EQ(E.WideWidth, 6);
    EXPECT_EQ(E.WideThreshold, 4);
    EXPECT_EQ(EstimateWideThreshold(BandWithANoiseBar.data(), static_cast<std::int32_t>(BandWithANoiseBar.size())), 4);
}

struct ThresholdCase {
    std::string Name;
    Runs Band;
    std::int32_t NarrowWidth;
    std::int32_t WideWidth;
    std::int32_t WideThreshold;
};

void ExpectEstimate(const ThresholdCase& C)
{
    SCOPED_TRACE(C.Name);
    const WidthEstimate E = Estimate(C.Band);
    EXPECT_EQ(E.NarrowWidth, C.NarrowWidth);
    EXPECT_EQ(E.WideWidth, C.WideWidth);
    EXPECT_EQ(E.WideThreshold, C.WideThreshold);
    EXPECT_EQ(EstimateWideThreshold(C.Band.data(), static_cast<std::int32_t>(C.Band.size())), C.WideThreshold);
}

TEST(EstimateWidthsTest, DegenerateAndSmallBands)
{
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    const ThresholdCase Cases[] = {
        {"empty", {}, 1, 1, 1},
        {"noise only", {1, -1, 1}, 1, 1, 1},
        {"all 64 or wider", {64, -64, 64}, 1, 1, 1},
        {"63 is counted but lies beyond the narrow search", {63, -63, 63}, 1, 1, 1},
        {"extreme magnitudes land in bin 0", {Min, 3, Max, -3}, 3, 1, 2},
        {"all one width", {3, -3, 3, -3}, 3, 1, 2},
        {"single run 5", {5}, 5, 1, 3},
        {"single run 2", {2}, 2, 1, 2},
        {"quiet zones count like any element", {-20, 5, -5, 5, -20}, 5, 20, 12},
        {"narrow tie goes to the lower width", {3, -5}, 3, 5, 4},
        {"wide tie goes to the lower width", {3, -3, 5, -11}, 3, 5, 4},
        {"wide range ends at 4 x NarrowWidth", AlternatingBand({{5, 3}, {21, 1}}), 5, 1, 3},
        {"wide range is capped at 63", AlternatingBand({{16, 3}, {63, 1}}), 16, 63, 39},
        {"largest threshold", AlternatingBand({{31, 3}, {63, 1}}), 31, 63, 47},
    };
    for (const ThresholdCase& C : Cases)
        ExpectEstimate(C);
}

// 1.5 x NarrowWidth rounds a half to the even neighbour: 3 searches from 4, 5 from 8, 7 from 10.
TEST(EstimateWidthsTest, WideRangeStartsAtOneAndAHalfNarrowWidthsRoundedToEven)
{
    for (const std::int32_t Narrow : {2, 3, 5, 7, 9, 11, 31}) {
        const auto Start = static_cast<std::int32_t>(std::nearbyint(1.5 * Narrow));
        ExpectEstimate({"narrow " + std::to_string(Narrow) + " with a run at the start",
                        AlternatingBand({{Narrow, 3}, {Start, 1}}), Narrow, Start, Narrow + (Start - Narrow) / 2});
        if (Start - 1 > Narrow)
            ExpectEstimate({"narrow " + std::to_string(Narrow) + " with a run just below the start",
                            AlternatingBand({{Narrow, 3}, {Start - 1, 1}}), Narrow, 1, Narrow + (1 - Narrow) / 2});
    }
}

// Smoothing reads each neighbour's plain count; the ratio passes raise counts in the
// histogram itself, and each later product reads the raised count.
TEST(EstimateWidthsTest, ScoresOfNeighbourAndRatioWidths)
{
    struct Bin {
        std::int32_t Width;
        std::int32_t Count;
        std::int32_t Score;
    };
    struct Case {
        const char* Name;
        Runs Band;
        std::vector<Bin> Bins;
        std::int32_t NarrowWidth;
        std::int32_t WideWidth;
        std::int32_t WideThreshold;
    };
    const Case Cases[] = {
        // H[3] = 1 + 1 x 2 reads the count of 4, not its smoothed 2 + 2 x 1.
        {"neighbours", AlternatingBand({{3, 1}, {4, 2}, {5, 1}}), {{3, 3, 3}, {4, 4, 4}, {5, 1, 1}}, 4, 1, 3},
        // Ratio 2, round 1: u = H[32] x H[16] = 3 x 2 = 6 raises G[32] to 9 and H[16] to 8;
        // round 16: t = 8 x 3 = 24 gives G[16] = 2 + 24 and G[32] = 9 + 24.
        {"ratio 2", AlternatingBand({{16, 2}, {32, 3}}), {{16, 8, 26}, {32, 3, 33}}, 16, 32, 24},
        // Ratio 3, round 3: u = H[15] x H[45] = 6 raises G[45] to 9 and H[15] to 8;
        // round 15: t = 8 x 3 = 24 gives G[15] = 26 and G[45] = 33.
        {"ratio 3", AlternatingBand({{15, 2}, {45, 3}}), {{15, 8, 26}, {45, 3, 33}}, 15, 45, 30},
        // Ratio 2 raises H[16] to 2 (G[32] = 2), then t = 2 x 1 (G[16] = 3, G[32] = 4);
        // ratio 3 round 6 reads that 2: u = 2 x 1 raises G[48] to 3 and H[16] to 4,
        // and round 16 reads the 4: t = 4 x 1 gives G[16] = 7 and G[48] = 7.
        {"ratio 2 feeds ratio 3", AlternatingBand({{16, 1}, {32, 1}, {48, 1}}),
         {{16, 4, 7}, {32, 1, 4}, {48, 1, 7}}, 16, 48, 32},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const WidthEstimate E = Estimate(C.Band);
        for (const Bin& B : C.Bins) {
            SCOPED_TRACE(B.Width);
            EXPECT_EQ(E.WidthHistogram[B.Width], B.Count);
            EXPECT_EQ(E.WidthScore[B.Width], B.Score);
        }
        EXPECT_EQ(E.NarrowWidth, C.NarrowWidth);
        EXPECT_EQ(E.WideWidth, C.WideWidth);
        EXPECT_EQ(E.WideThreshold, C.WideThreshold);
    }
}

// A band of a few hundred runs per width whose scores wrap: H[3] = 257 x 256 = 2^16 + 2^8 and
// H[6] = 255 x 256 = 2^16 - 2^8 after smoothing, so H[3] x H[6] = 2^32 - 2^16 wraps to -2^16.
// G[3] wraps to 256, one short of the 257 runs of width 13, which therefore wins; G[6] wraps
// negative and cannot win. Without the wrap, G[3] and G[6] would be huge: NarrowWidth 3,
// WideWidth 6, WideThreshold 4.
TEST(EstimateWidthsTest, ScoresWrapAt32Bits)
{
    const Runs Band = AlternatingBand({{3, 257}, {4, 255}, {6, 255}, {7, 255}, {13, 257}});

    const std::int64_t H3 = 257 + 257 * 255;
    const std::int64_t H6 = 255 + 255 * 255;
    const std::int64_t Product = H3 * H6;
    const std::int32_t G3 = Wrap32(H3 + Wrap32(Product));
    const std::int32_t G6 = Wrap32(H6 + Wrap32(Product));
    ASSERT_EQ(G3, 256);
    ASSERT_EQ(G6, -256);
    ASSERT_GT(H3 + Product, 257) << "without the wrap, width 3 would win";

    const WidthEstimate E = Estimate(Band);
    EXPECT_EQ(E.WidthHistogram[3], H3);
    EXPECT_EQ(E.WidthHistogram[6], H6);
    EXPECT_EQ(E.WidthScore[3], G3);
    EXPECT_EQ(E.WidthScore[6], G6);
    EXPECT_EQ(E.WidthScore[13], 257);
    EXPECT_EQ(E.NarrowWidth, 13);
    EXPECT_EQ(E.WideWidth, 1);
    EXPECT_EQ(E.WideThreshold, 7);
}

// H[3] = 200 + 200 x 241 and H[6] = 225 + 225 x 200; their product passes 2^31, so G[3] and G[6]
// wrap negative and lose to the plain counts of widths 4 and 7.
TEST(EstimateWidthsTest, NegativeScoresNeverWin)
{
    const Runs Band = AlternatingBand({{3, 200}, {4, 241}, {6, 225}, {7, 200}});
    const std::int64_t H3 = 200 + 200 * 241;
    const std::int64_t H6 = 225 + 225 * 200;
    const std::int32_t G3 = Wrap32(H3 + Wrap32(H3 * H6));
    const std::int32_t G6 = Wrap32(H6 + Wrap32(H3 * H6));
    ASSERT_LT(G3, 0);
    ASSERT_LT(G6, 0);

    const WidthEstimate E = Estimate(Band);
    EXPECT_EQ(E.WidthScore[3], G3);
    EXPECT_EQ(E.WidthScore[6], G6);
    EXPECT_EQ(E.NarrowWidth, 4);
    EXPECT_EQ(E.WideWidth, 7);
    EXPECT_EQ(E.WideThreshold, 5);
}

} // namespace
} // namespace quintrel
