/*
 * Tests TDIB's band-profile helpers and the free functions applied after them. CountSpanBits
 * counts the set bits in one span of a row, and BuildColumnHistogram counts, for each column, the
 * band rows whose bit matches. HistogramMax, Binarize and RunLengthEncode turn that histogram into
 * signed runs, and FreeProfile drops its storage. Pictures are built from raw stored row bytes, so
 * the expected values are computed bit by bit from those same bytes without going through the
 * image. The last test runs histogram, maximum, binarize at half the maximum and encode on a Code
 * 39 symbol drawn by zint.
 */
#include "dibunit/DIB.h"
#include "tests/dibunit/ImageTesting.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/MonoPage.h"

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
using Bytes = std::vector<std::uint8_t>;
using Counts = std::vector<std::int32_t>;

// A 1-bit picture whose stored rows, the bits that fill the last byte included, are Rows.
BmpBuilder MonoRows(std::int32_t Width, const std::vector<Bytes>& Rows)
{
    testing::BmpLayout layout;
    layout.Width = Width;
    layout.Height = static_cast<std::int32_t>(Rows.size());
    BmpBuilder builder(layout);
    for (std::size_t y = 0; y < Rows.size(); ++y)
        std::copy(Rows[y].begin(), Rows[y].end(), builder.Row(static_cast<std::int32_t>(y)));
    return builder;
}

bool BitAt(const std::uint8_t* Row, std::int32_t Column)
{
    // Column 0 is the most significant bit of byte 0; for example, column 10 reads bit 7 - 2 = 5
    // of byte 1, the mask 0x20.
    return (Row[Column / 8] >> (7 - Column % 8)) & 1;
}

TEST(BandProfileTest, CountSpanBitsWithinAndAcrossBytes)
{
    struct Case {
        Bytes Row;
        std::int32_t X, Count, Bits;
    };
    // Each case gives stored bytes, a start column X, a span length and the expected count. 0xDF
    // is 11011111, so columns 2..4 hold 0, 1, 1 and give 2. 0xF0 0x0F from column 4 for 8 bits
    // sees only the clear low half of one byte and the clear high half of the next, so it gives 0.
    const Case cases[] = {
        {{0xFF}, 2, 3, 3},
        {{0x20}, 2, 3, 1},
        {{0xDF}, 2, 3, 2},
        {{0xFF, 0xFF}, 6, 4, 4},
        {{0xFF, 0xFF, 0xFF}, 4, 16, 16},
        {{0x0F, 0xF0}, 4, 8, 8},
        {{0xF0, 0x0F}, 4, 8, 0},
        {{0x01, 0xFF, 0xFF, 0x80}, 7, 18, 18},
        {{0x01, 0xFF, 0xFF, 0x80}, 8, 16, 16},
        {{0x81}, 0, 8, 2},
        {{0x81}, 7, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("X " + std::to_string(c.X) + ", Count " + std::to_string(c.Count));
        TDIB image;
        // The width is a whole number of bytes, so there are no fill bits and the span limit
        // equals the row's bit count.
        Load(image, MonoRows(8 * static_cast<std::int32_t>(c.Row.size()), {c.Row}).Bytes());
        EXPECT_EQ(image.CountSpanBits(c.X, 0, c.Count), c.Bits);
    }
}

TEST(BandProfileTest, CountSpanBitsCountsTheFillBitsOfTheLastByte)
{
    TDIB image;
    // Width 10 stores 2 bytes per row, so columns 10..15 are fill bits; in row 1, 0x80 sets column
    // 0 and 0x3F sets columns 10..15.
    Load(image, MonoRows(10, {{0x00, 0x00}, {0x80, 0x3F}}).Bytes());
    // A span over all 16 stored bits counts the fill bits: 1 from 0x80 plus 6 from 0x3F gives 7.
    EXPECT_EQ(image.CountSpanBits(0, 1, 8 * image.RowBytes), 7);
    // A span of only the 10 picture columns leaves column 0 alone.
    EXPECT_EQ(image.CountSpanBits(0, 1, image.Width()), 1);
    EXPECT_EQ(image.CountSpanBits(0, 0, 16), 0);
}

// Every span of a row against a pixel-by-pixel count.
TEST(BandProfileTest, CountSpanBitsMatchesBitByBitOnEverySpan)
{
    std::mt19937 random(11);
    Bytes row(5);
    for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random());
    TDIB image;
    // Row 0 holds 0xA5 in every byte, so a count taken from the wrong row would differ from the
    // random row 1.
    Load(image, MonoRows(40, {Bytes(5, 0xA5), row}).Bytes());
    for (std::int32_t x = 0; x < 40; ++x)
        for (std::int32_t count = 1; x + count <= 40; ++count) {
            std::int32_t expected = 0;
            // The reference count walks the bytes written into the picture, not anything read
            // through TDIB.
            for (std::int32_t c = x; c < x + count; ++c) expected += BitAt(row.data(), c);
            ASSERT_EQ(image.CountSpanBits(x, 1, count), expected) << "X " << x << ", Count " << count;
        }
}

TEST(BandProfileTest, CountSpanBitsRejectsSpansOutsideTheRows)
{
    TDIB image;
    Load(image, MonoRows(10, {{0xFF, 0xFF}, {0xFF, 0xFF}}).Bytes());
    struct Case {
        std::int32_t X, Y, Count;
        const char* Message;
    };
    // Y must lie in 0..Height-1. X must be at least 0, Count at least 1, and X + Count at most 8 *
    // RowBytes, which is 16 here. So {1,0,16}, ending at 17, fails, while a 16-bit span from 0
    // passes. The INT_MAX cases must still be rejected, which a wrapping X + Count would let
    // through.
    const Case cases[] = {
        {0, -1, 1, "Invalid line"},     {0, 2, 1, "Invalid line"},      {-1, 0, 2, "Invalid span"},
        {0, 0, 0, "Invalid span"},      {3, 0, -2, "Invalid span"},     {1, 0, 16, "Invalid span"},
        {16, 0, 1, "Invalid span"},     {0, 0, INT_MAX, "Invalid span"}, {INT_MAX, 0, INT_MAX, "Invalid span"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("X " + std::to_string(c.X) + ", Y " + std::to_string(c.Y) + ", Count " + std::to_string(c.Count));
        EXPECT_EQ(ErrorOf([&] { image.CountSpanBits(c.X, c.Y, c.Count); }), c.Message);
    }
    TDIB empty;
    // An image that was never loaded has no rows, so the line check fails before any span check.
    EXPECT_EQ(ErrorOf([&] { empty.CountSpanBits(0, 0, 1); }), "Invalid line");
}

// Counts over all 8 * RowBytes stored columns, fill bits included; BitValue 1 counts set bits and
// any other value counts clear bits.
Counts BitByBitHistogram(BmpBuilder& Picture, std::int32_t RowBytes, std::uint8_t BitValue, std::int32_t FirstRow,
                         std::int32_t LastRow)
{
    Counts counts(8 * static_cast<std::size_t>(RowBytes), 0);
    for (std::int32_t r = FirstRow; r <= LastRow; ++r)
        for (std::int32_t c = 0; c < 8 * RowBytes; ++c) counts[c] += BitAt(Picture.Row(r), c) == (BitValue == 1);
    return counts;
}

// Bands taller than 255 rows, columns that count every row of them, and random fill bits;
// one vector reused for all of them.
TEST(BandProfileTest, ColumnHistogramMatchesBitByBitDefinition)
{
    // With 600 rows, bands can exceed 255 rows, so a column counted in every row of such a band
    // passes what a byte-sized counter holds. Width 21 needs 3 bytes, giving 24 histogram columns,
    // 3 of them fill columns.
    constexpr std::int32_t width = 21, height = 600;
    std::mt19937 random(3);
    std::vector<Bytes> rows(height, Bytes(3));
    for (Bytes& row : rows) {
        for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random() & random());  // mostly white
        row[0] |= 0x01;  // column 7 set in every row
        row[1] &= 0x7F;  // column 8 clear in every row
    }
    BmpBuilder picture = MonoRows(width, rows);
    TDIB image;
    Load(image, picture.Bytes());

    struct Band {
        std::int32_t First, Last;
    };
    // The bands are the whole picture, single rows at both ends, a short band, and bands of 255,
    // 256 and 510 rows (3..257, 100..355 and 1..510).
    const Band bands[] = {{0, 599}, {0, 0}, {599, 599}, {10, 16}, {3, 257}, {100, 355}, {1, 510}};
    // One vector is reused for every band, so each call must replace its contents rather than add
    // to them.
    ColumnHistogram histogram;
    for (const Band& band : bands)
        for (std::uint8_t bitValue : {0, 1}) {
            SCOPED_TRACE("rows " + std::to_string(band.First) + ".." + std::to_string(band.Last) + ", bit " +
                         std::to_string(bitValue));
            image.BuildColumnHistogram(bitValue, band.First, band.Last, histogram);
            EXPECT_EQ(histogram, BitByBitHistogram(picture, image.RowBytes, bitValue, band.First, band.Last));
        }
}

TEST(BandProfileTest, ColumnHistogramsOfBothBitsAddUpToTheBand)
{
    std::mt19937 random(5);
    std::vector<Bytes> rows(9, Bytes(2));
    for (Bytes& row : rows)
        for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random());
    TDIB image;
    Load(image, MonoRows(10, rows).Bytes());
    ColumnHistogram zeros, ones;
    image.BuildColumnHistogram(0, 2, 8, zeros);
    image.BuildColumnHistogram(1, 2, 8, ones);
    // The histogram has 16 entries for width 10 because it covers both stored bytes, fill bits
    // included.
    ASSERT_EQ(zeros.size(), 16u);
    ASSERT_EQ(ones.size(), 16u);
    // Rows 2..8 are 7 rows and every bit is either clear or set, so the two counts of a column add
    // up to 7.
    for (std::size_t c = 0; c < ones.size(); ++c) EXPECT_EQ(zeros[c] + ones[c], 7) << "column " << c;
}

TEST(BandProfileTest, ColumnHistogramRowChecks)
{
    TDIB image;
    Load(image, MonoRows(10, {{0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}}).Bytes());
    struct Case {
        std::int32_t First, Last;
        const char* Message;
    };
    // The start row is checked first and must lie in 0..Height-1, so {3,2} and {INT_MIN, INT_MAX}
    // fail on it. Only a valid start with Last at or past Height gives the end-line message.
    const Case rejected[] = {
        {3, 2, "Invalid start line"}, {3, 3, "Invalid start line"}, {-1, 1, "Invalid start line"},
        {-5, -6, "Invalid start line"}, {0, 3, "Invalid end line"},  {INT_MIN, INT_MAX, "Invalid start line"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE("rows " + std::to_string(c.First) + ".." + std::to_string(c.Last));
        // A rejected call must leave the output as it was, here a single entry of 42.
        ColumnHistogram untouched{42};
        EXPECT_EQ(ErrorOf([&] { image.BuildColumnHistogram(1, c.First, c.Last, untouched); }), c.Message);
        EXPECT_EQ(untouched, Counts{42});
    }

    // Last below First is not an error: the histogram is resized to 16 and zeroed, whatever it
    // held before.
    ColumnHistogram histogram{9, 9, 9};
    image.BuildColumnHistogram(1, 2, 1, histogram);
    EXPECT_EQ(histogram, Counts(16, 0));
    image.BuildColumnHistogram(1, 2, -7, histogram);
    EXPECT_EQ(histogram, Counts(16, 0));
    // A single row of 0xFF bytes sets every stored column, fill bits included, so each count is 1.
    image.BuildColumnHistogram(1, 2, 2, histogram);
    EXPECT_EQ(histogram, Counts(16, 1));

    TDIB empty;
    // A never-loaded image has height 0, so no start row is valid.
    EXPECT_EQ(ErrorOf([&] { empty.BuildColumnHistogram(1, 0, 0, histogram); }), "Invalid start line");
}

TEST(BandProfileTest, HistogramMax)
{
    struct Case {
        Counts Values;
        std::int32_t Count, Max;
    };
    // Only the first Count values are compared, as signed numbers: {1,9} with Count 1 gives 1, and
    // INT_MIN loses to INT_MAX.
    const Case cases[] = {
        {{7}, 1, 7}, {{-5, -2, -9}, 3, -2}, {{1, 9}, 1, 1}, {{3, 8, 8, 2}, 4, 8}, {{INT_MIN, INT_MAX}, 2, INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(HistogramMax(c.Values.data(), c.Count), c.Max);
    const Counts some{1, 2};
    // A Count of 0 or below throws instead of returning a value.
    EXPECT_EQ(ErrorOf([&] { HistogramMax(some.data(), 0); }), "Invalid histo size");
    EXPECT_EQ(ErrorOf([&] { HistogramMax(some.data(), -1); }), "Invalid histo size");
}

TEST(BandProfileTest, Binarize)
{
    struct Case {
        Counts Values;
        std::int32_t Count, Threshold;
        Counts Result;
    };
    // A value at or above the threshold becomes 1 and any other value 0, but only within the first
    // Count entries. {5,1,7} with Count 2 keeps the trailing 7, and a Count of 0 or below changes
    // nothing. With threshold INT_MIN every value passes.
    const Case cases[] = {
        {{2, 3, 4}, 3, 3, {0, 1, 1}},
        {{-1, 0, 5}, 3, 0, {0, 1, 1}},
        {{5, 1, 7}, 2, 4, {1, 0, 7}},
        {{5, 1}, 0, 4, {5, 1}},
        {{5, 1}, -3, 4, {5, 1}},
        {{INT_MIN, -1}, 2, INT_MIN, {1, 1}},
    };
    // Each case is a copy, since Binarize rewrites its values in place.
    for (Case c : cases) {
        Binarize(c.Values.data(), c.Count, c.Threshold);
        EXPECT_EQ(c.Values, c.Result);
    }
}

TEST(BandProfileTest, RunLengthEncode)
{
    struct Case {
        Counts Values;
        std::int32_t Count;
        Counts Runs;
    };
    // Each stretch of equal adjacent values becomes one run, positive for a nonzero value and
    // negative for zero. {1,1,0,0,0,1} gives 2, -3, 1, and {2,2,5} splits at the change from 2 to
    // 5 into 2, 1. In {-1,-1,0,INT_MIN}, only the 0 counts as a gap, giving 2, -1, 1.
    const Case cases[] = {
        {{1, 1, 0, 0, 0, 1}, 6, {2, -3, 1}},
        {{0}, 1, {-1}},
        {{1, 1, 1}, 3, {3}},
        {{0, 1, 0, 1}, 4, {-1, 1, -1, 1}},
        {{2, 2, 5}, 3, {2, 1}},
        {{1, 1, 0, 0}, 3, {2, -1}},
        {{-1, -1, 0, INT_MIN}, 4, {2, -1, 1}},
    };
    // The list starts with eight stale entries and is reused, so each call must replace the list,
    // not append to it.
    RunList runs{99, 99, 99, 99, 99, 99, 99, 99};
    for (const Case& c : cases) {
        RunLengthEncode(c.Values.data(), c.Count, runs);
        EXPECT_EQ(runs, c.Runs);
    }
    const Counts some{1};
    // A Count of 0 throws here, whereas Binarize ignores it.
    EXPECT_EQ(ErrorOf([&] { RunLengthEncode(some.data(), 0, runs); }), "Invalid profile size");
}

TEST(BandProfileTest, FreeProfileReleasesTheStorage)
{
    ColumnHistogram histogram(100, 1);
    FreeProfile(histogram);
    EXPECT_TRUE(histogram.empty());
    // A capacity of 0 shows the memory itself is released, not only the elements.
    EXPECT_EQ(histogram.capacity(), 0u);
}

// The band chain a read runs, on a zint symbol in both palette orders: the bars are the
// black pixels whichever index the palette gives black.
TEST(BandProfileTest, ProfileOfZintSymbolHasItsBars)
{
    const std::string text = "QUINTREL";
    // The symbol is drawn once and exported in both palette orders, so the same bars must be found
    // either way.
    const testing::MonoPage page = testing::DrawWithZint("CODE39", text);
    const std::size_t bars = 5 * (text.size() + 2);  // start and stop characters included
    for (bool blackIsOne : {true, false}) {
        SCOPED_TRACE(blackIsOne ? "white, black" : "black, white");
        TDIB image;
        Load(image, page.ToBmp(blackIsOne));
        ASSERT_EQ(image.BlackIndex(), blackIsOne ? 1 : 0);
        const std::int32_t centre = image.Height() / 2;
        ColumnHistogram histogram;
        // Seven rows centred on the middle are counted for the black index, so a bar column counts
        // 7 and a white column 0.
        image.BuildColumnHistogram(image.BlackIndex() == 1 ? 1 : 0, centre - 3, centre + 3, histogram);
        const std::int32_t max = HistogramMax(histogram.data(), image.Width());
        // Every bar column is black in all seven rows, which makes 7 the maximum.
        EXPECT_EQ(max, 7);
        // A threshold of (7 + 1) / 2 = 4 keeps the columns that are black in at least 4 of the 7
        // rows.
        Binarize(histogram.data(), image.Width(), (max + 1) / 2);
        RunList runs;
        RunLengthEncode(histogram.data(), image.Width(), runs);
        // A new run starts at every change between bar and gap, so each positive run is one bar.
        EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](std::int32_t Run) { return Run > 0; }),
                  static_cast<std::ptrdiff_t>(bars));
        EXPECT_LT(runs.front(), 0);  // quiet zone
        EXPECT_LT(runs.back(), 0);
        std::int32_t covered = 0;
        for (std::int32_t run : runs) covered += std::abs(run);
        // The runs add up to Width, not 8 * RowBytes, so fill columns are never encoded.
        EXPECT_EQ(covered, image.Width());
    }
}

} // namespace
} // namespace quintrel
