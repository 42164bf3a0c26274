#include "dibunit/BandCounts.h"
#include "tests/dibunit/ImageTesting.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace quintrel {
namespace {

using testing::BmpBuilder;
using testing::ErrorOf;
using testing::Load;

// A 1-bit picture of random bytes, fill bits included, denser in some rows than others.
std::vector<std::uint8_t> RandomPicture(std::int32_t Width, std::int32_t Height, std::uint32_t Seed)
{
    testing::BmpLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    BmpBuilder builder(layout);
    std::mt19937 random(Seed);
    const auto rowBytes = static_cast<std::size_t>((Width + 7) / 8);
    for (std::int32_t y = 0; y < Height; ++y) {
        const std::uint32_t ink = random() % 3;
        std::uint8_t* row = builder.Row(y);
        for (std::size_t j = 0; j < rowBytes; ++j) {
            const auto bits = static_cast<std::uint8_t>(random());
            row[j] = ink == 0 ? bits & static_cast<std::uint8_t>(random()) : ink == 1 ? bits : bits | random();
        }
    }
    return builder.Bytes();
}

struct Band {
    std::int32_t First, Last;
};

// The maximum and the runs at every threshold that can matter, against the histogram
// chain on the same rows.
void ExpectSameAsHistogramChain(const TDIB& Image, std::uint8_t BitValue, const Band& Rows)
{
    ColumnHistogram histogram;
    Image.BuildColumnHistogram(BitValue, Rows.First, Rows.Last, histogram);
    const std::int32_t width = Image.Width();
    const std::int32_t max = HistogramMax(histogram.data(), width);

    BandCounts counts;
    counts.Count(Image.Rows(), BitValue, Rows.First, Rows.Last);
    ASSERT_EQ(counts.Max(), max);

    RunList runs;
    for (std::int32_t threshold : {INT_MIN, -1, 0, 1, max / 2, (max + 1) / 2, max, max + 1, INT_MAX}) {
        SCOPED_TRACE("threshold " + std::to_string(threshold));
        ColumnHistogram profile = histogram;
        Binarize(profile.data(), width, threshold);
        RunList expected;
        RunLengthEncode(profile.data(), width, expected);
        counts.RunLengthEncode(threshold, runs);
        ASSERT_EQ(runs, expected);
    }
}

// Widths around the 8 columns of a byte and the 64 of a word; bands of every height from
// one row to more than a byte can count, odd and even (rows are added two at a time),
// the 7 rows of a default read among them, and a band with no rows.
TEST(BandCountsTest, GivesTheMaximumAndRunsOfTheColumnHistogram)
{
    const std::int32_t widths[] = {1, 7, 8, 9, 63, 64, 65, 127, 130, 300};
    const Band bands[] = {{0, 0},   {3, 4},    {10, 12},  {5, 11},    {20, 31},
                          {0, 299}, {40, 296}, {17, 16},  {299, 299}};
    for (const std::int32_t width : widths) {
        TDIB image;
        Load(image, RandomPicture(width, 300, static_cast<std::uint32_t>(width)));
        for (const Band& rows : bands)
            for (const std::uint8_t bitValue : {0, 1, 2}) {
                SCOPED_TRACE("width " + std::to_string(width) + ", rows " + std::to_string(rows.First) + ".." +
                             std::to_string(rows.Last) + ", bit " + std::to_string(bitValue));
                ExpectSameAsHistogramChain(image, bitValue, rows);
            }
    }
}

// One object for bands of different pictures: nothing of an earlier band shows through.
TEST(BandCountsTest, ReusedAcrossPicturesAndBands)
{
    TDIB wide, narrow;
    Load(wide, RandomPicture(200, 40, 1));
    Load(narrow, RandomPicture(70, 40, 2));
    BandCounts counts;
    RunList runs;
    counts.Count(wide.Rows(), 1, 0, 39);
    counts.Count(narrow.Rows(), 1, 3, 9);

    ColumnHistogram histogram;
    narrow.BuildColumnHistogram(1, 3, 9, histogram);
    EXPECT_EQ(counts.Max(), HistogramMax(histogram.data(), narrow.Width()));
    Binarize(histogram.data(), narrow.Width(), 4);
    RunList expected;
    RunLengthEncode(histogram.data(), narrow.Width(), expected);
    counts.RunLengthEncode(4, runs);
    EXPECT_EQ(runs, expected);
}

TEST(BandCountsTest, ChecksAsTheHistogramChainDoes)
{
    TDIB image;
    Load(image, RandomPicture(10, 3, 3));
    BandCounts counts;
    EXPECT_EQ(ErrorOf([&] { counts.Count(image.Rows(), 1, 3, 3); }), "Invalid start line");
    EXPECT_EQ(ErrorOf([&] { counts.Count(image.Rows(), 1, -1, 1); }), "Invalid start line");
    EXPECT_EQ(ErrorOf([&] { counts.Count(image.Rows(), 1, 0, 3); }), "Invalid end line");

    testing::BmpLayout noColumns;
    noColumns.Width = 0;
    noColumns.Height = 2;
    TDIB empty;
    Load(empty, BmpBuilder(noColumns).Bytes());
    counts.Count(empty.Rows(), 1, 0, 1);
    RunList runs;
    EXPECT_EQ(ErrorOf([&] { counts.Max(); }), "Invalid histo size");
    EXPECT_EQ(ErrorOf([&] { counts.RunLengthEncode(1, runs); }), "Invalid profile size");
}

} // namespace
} // namespace quintrel
