#include "BandCounts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quintrel {
namespace {

constexpr const char* InvalidStartLine = "Invalid start line";
constexpr const char* InvalidEndLine = "Invalid end line";
constexpr const char* InvalidHistoSize = "Invalid histo size";
constexpr const char* InvalidProfileSize = "Invalid profile size";

// Indexed by bit position p = 0..7 from the most significant bit (the leftmost pixel).
constexpr std::array<std::uint8_t, 8> LeftEdgeMask = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
constexpr std::array<std::uint8_t, 8> RightEdgeMask = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

constexpr std::array<std::uint8_t, 256> BitCount = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 1; b < table.size(); ++b)
        table[b] = static_cast<std::uint8_t>((b & 1) + table[b / 2]);
    return table;
}();

// Bit position p of a byte moved to the lowest bit of byte lane p of a word, so that one
// addition counts eight columns at once.
constexpr std::array<std::uint64_t, 256> ColumnLanes = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        for (unsigned p = 0; p < 8; ++p)
            if (b & (0x80u >> p))
                table[b] |= std::uint64_t{1} << (8 * p);
    return table;
}();

// A lane holds at most 255 before it would carry into its neighbour.
constexpr std::int32_t RowsPerLaneSum = 255;

void AddLanes(std::uint64_t Lanes, std::int32_t* Counts)
{
    for (unsigned p = 0; p < 8; ++p)
        Counts[p] += static_cast<std::int32_t>((Lanes >> (8 * p)) & 0xFF);
}

std::int32_t SignedRun(std::int32_t Value, std::int32_t Length)
{
    return Value == 0 ? -Length : Length;
}

void CheckBandRows(std::int32_t Height, std::int32_t FirstRow, std::int32_t LastRow)
{
    if (FirstRow < 0 || FirstRow > Height - 1)
        throw Exception(InvalidStartLine);
    if (LastRow > Height - 1)
        throw Exception(InvalidEndLine);
}

constexpr std::int32_t ColumnsPerWord = 64;

// The counts are kept with their columns as a row's bytes hold them in memory, the
// leftmost column of a byte its highest bit. The runs want the leftmost column of a word
// as its lowest bit, so that clearing the lowest set bit visits the columns from left to
// right. Reversing the bits of each byte, and on a big-endian machine the bytes as well,
// turns either order into the other, once per word rather than once per row.
constexpr std::uint64_t SwapColumnOrder(std::uint64_t Word)
{
    Word = (Word >> 1 & 0x5555'5555'5555'5555u) | (Word & 0x5555'5555'5555'5555u) << 1;
    Word = (Word >> 2 & 0x3333'3333'3333'3333u) | (Word & 0x3333'3333'3333'3333u) << 2;
    Word = (Word >> 4 & 0x0F0F'0F0F'0F0F'0F0Fu) | (Word & 0x0F0F'0F0F'0F0F'0F0Fu) << 4;
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t Reversed = 0;
        for (int i = 0; i < 8; ++i, Word >>= 8)
            Reversed = Reversed << 8 | (Word & 0xFF);
        Word = Reversed;
    }
    return Word;
}

// The rows of a band, read a word of 64 columns at a time.
struct RowWords {
    const std::uint8_t* FirstRow;
    std::ptrdiff_t Stride;
    std::int32_t RowCount;
    std::size_t RowBytes;
    std::uint64_t Flip;  // all ones when the counted bit value is 0

    // Eight bytes of row r from First on, in memory order, with the counted bits set.
    // Bytes past the end of the row read as 0; only the last word of a row has any, and
    // a copy of a constant size keeps the others a single load.
    std::uint64_t Word(std::int32_t r, std::size_t First) const
    {
        std::uint64_t Columns = 0;
        const std::uint8_t* Row = FirstRow + static_cast<std::ptrdiff_t>(r) * Stride;
        if (First + 8 <= RowBytes)
            std::memcpy(&Columns, Row + First, 8);
        else
            std::memcpy(&Columns, Row + First, RowBytes - First);
        return Columns ^ Flip;
    }
};

// The largest count among the columns of Mask, from the top plane down: the maximum has
// bit k when one of the columns whose higher bits equal the maximum's so far has it.
std::int32_t WordMax(const std::uint64_t* Planes, std::int32_t PlaneCount, std::uint64_t Mask)
{
    std::int32_t Max = 0;
    for (std::int32_t k = PlaneCount - 1; k >= 0; --k) {
        const std::uint64_t WithBit = Mask & Planes[k];
        const bool Found = WithBit != 0;
        Max |= static_cast<std::int32_t>(Found) << k;
        Mask = Found ? WithBit : Mask;
    }
    return Max;
}

// Adds a carry into the planes from plane First up, 64 columns at once.
void Ripple(std::uint64_t Carry, std::uint64_t* Planes, std::int32_t First, std::int32_t PlaneCount)
{
    for (std::int32_t k = First; k < PlaneCount; ++k) {
        const std::uint64_t Next = Planes[k] & Carry;
        Planes[k] ^= Carry;
        Carry = Next;
    }
}

// Adds two rows at once, for about two thirds of the work of one by one: in each column
// their sum is a bit of weight 1 and a bit of weight 2, and plane 1 takes two bits of
// weight 2 in one full adder. Needs two planes at least.
void AddTwoRows(std::uint64_t A, std::uint64_t B, std::uint64_t* Planes, std::int32_t PlaneCount)
{
    const std::uint64_t Ones = A ^ B;
    const std::uint64_t Twos = A & B;
    const std::uint64_t OnesCarry = Planes[0] & Ones;
    Planes[0] ^= Ones;
    const std::uint64_t Carry = (OnesCarry & Twos) | (Planes[1] & (OnesCarry ^ Twos));
    Planes[1] ^= OnesCarry ^ Twos;
    Ripple(Carry, Planes, 2, PlaneCount);
}

// Adds the band's rows of the word that begins at byte First; an odd last row goes in as
// a carry into plane 0.
void AddRows(const RowWords& Band, std::size_t First, std::uint64_t* Planes, std::int32_t PlaneCount)
{
    std::int32_t r = 0;
    if (PlaneCount >= 2)
        for (; r + 1 < Band.RowCount; r += 2)
            AddTwoRows(Band.Word(r, First), Band.Word(r + 1, First), Planes, PlaneCount);
    for (; r < Band.RowCount; ++r)
        Ripple(Band.Word(r, First), Planes, 0, PlaneCount);
}

// The planes of every word of a band, PlaneCount to a word, and the largest count among
// the columns that count: all of every word but the last, and those of LastWordColumns
// there. A constant PlaneCount, as the usual band heights have, keeps a word's planes in
// registers while its rows are added and its maximum is taken.
template <std::int32_t PlaneCount>
std::int32_t CountWords(const RowWords& Band, std::size_t Words, std::uint64_t LastWordColumns, std::uint64_t* Planes)
{
    std::int32_t Max = 0;
    for (std::size_t w = 0; w < Words; ++w) {
        std::array<std::uint64_t, PlaneCount> Sum{};
        AddRows(Band, 8 * w, Sum.data(), PlaneCount);
        for (std::int32_t k = 0; k < PlaneCount; ++k)
            Planes[w * PlaneCount + static_cast<std::size_t>(k)] = Sum[static_cast<std::size_t>(k)];
        Max = std::max(Max, WordMax(Sum.data(), PlaneCount, w + 1 < Words ? ~std::uint64_t{0} : LastWordColumns));
    }
    return Max;
}

// The same for bands too tall for the constant cases.
std::int32_t CountWordsOfTallBand(const RowWords& Band, std::size_t Words, std::int32_t PlaneCount,
                                  std::uint64_t LastWordColumns, std::uint64_t* Planes)
{
    const auto Stride = static_cast<std::size_t>(PlaneCount);
    std::fill_n(Planes, Words * Stride, 0);
    std::int32_t Max = 0;
    for (std::size_t w = 0; w < Words; ++w) {
        std::uint64_t* WordPlanes = Planes + w * Stride;
        AddRows(Band, 8 * w, WordPlanes, PlaneCount);
        Max = std::max(Max, WordMax(WordPlanes, PlaneCount, w + 1 < Words ? ~std::uint64_t{0} : LastWordColumns));
    }
    return Max;
}

// The columns whose count is at least Threshold, a number of PlaneCount bits, compared
// from the top plane down: a column is greater from the first plane where it has a 1 and
// the threshold a 0, as long as the planes above were equal.
std::uint64_t AtLeast(const std::uint64_t* Planes, std::int32_t PlaneCount, std::int32_t Threshold)
{
    std::uint64_t Greater = 0;
    std::uint64_t Equal = ~std::uint64_t{0};
    for (std::int32_t k = PlaneCount - 1; k >= 0; --k) {
        const std::uint64_t ThresholdBit = 0 - static_cast<std::uint64_t>((Threshold >> k) & 1);
        Greater |= Equal & Planes[k] & ~ThresholdBit;
        Equal &= ~(Planes[k] ^ ThresholdBit);
    }
    return Greater | Equal;
}

} // namespace

std::int32_t CountSpanBits(const BitRows& Rows, std::int32_t X, std::int32_t Y, std::int32_t Count)
{
    if (Y < 0 || Y >= Rows.Height)
        throw Exception("Invalid line");
    if (X < 0 || Count < 1 || std::int64_t{X} + Count > std::int64_t{8} * Rows.RowBytes)
        throw Exception("Invalid span");
    const std::int32_t last = X + Count - 1;
    const std::int32_t firstByte = X / 8;
    const std::int32_t lastByte = last / 8;
    const std::uint8_t* row = Rows.Row(Y);
    const std::uint8_t leftMask = LeftEdgeMask[X % 8];
    const std::uint8_t rightMask = RightEdgeMask[last % 8];
    if (firstByte == lastByte)
        return BitCount[row[firstByte] & leftMask & rightMask];
    std::int32_t bits = BitCount[row[firstByte] & leftMask] + BitCount[row[lastByte] & rightMask];
    for (std::int32_t j = firstByte + 1; j < lastByte; ++j)
        bits += BitCount[row[j]];
    return bits;
}

std::int32_t TDIB::CountSpanBits(std::int32_t X, std::int32_t Y, std::int32_t Count) const
{
    return quintrel::CountSpanBits(Rows(), X, Y, Count);
}

// Sums a byte column over up to 255 rows in lanes, then spreads the lanes into the counts;
// chunking the rows keeps the bytes being summed in cache.
void TDIB::BuildColumnHistogram(std::uint8_t BitValue, std::int32_t FirstRow, std::int32_t LastRow,
                                ColumnHistogram& Histogram) const
{
    CheckBandRows(Height(), FirstRow, LastRow);
    Histogram.assign(8 * static_cast<std::size_t>(RowBytes), 0);
    if (BitValue > 1)
        return;  // no bit equals it
    const std::uint8_t flip = BitValue == 0 ? 0xFF : 0x00;
    for (std::int32_t chunk = FirstRow; chunk <= LastRow; chunk += RowsPerLaneSum) {
        const std::int32_t chunkLast = std::min(LastRow, chunk + RowsPerLaneSum - 1);
        for (std::int32_t j = 0; j < RowBytes; ++j) {
            std::uint64_t lanes = 0;
            for (std::int32_t r = chunk; r <= chunkLast; ++r)
                lanes += ColumnLanes[RowTable[r][j] ^ flip];
            AddLanes(lanes, Histogram.data() + 8 * static_cast<std::size_t>(j));
        }
    }
}

void FreeProfile(ColumnHistogram& Histogram)
{
    ColumnHistogram().swap(Histogram);
}

std::int32_t HistogramMax(const std::int32_t* Values, std::int32_t Count)
{
    if (Count <= 0)
        throw Exception(InvalidHistoSize);
    return *std::max_element(Values, Values + Count);
}

void Binarize(std::int32_t* Values, std::int32_t Count, std::int32_t Threshold)
{
    for (std::int32_t i = 0; i < Count; ++i)
        Values[i] = Values[i] >= Threshold ? 1 : 0;
}

void RunLengthEncode(const std::int32_t* Values, std::int32_t Count, RunList& Runs)
{
    if (Count < 1)
        throw Exception(InvalidProfileSize);
    Runs.clear();
    std::int32_t current = Values[0];
    std::int32_t length = 0;
    for (std::int32_t i = 0; i < Count; ++i) {
        if (Values[i] == current) {
            ++length;
        } else {
            Runs.push_back(SignedRun(current, length));
            current = Values[i];
            length = 1;
        }
    }
    Runs.push_back(SignedRun(current, length));
}

void BandCounts::Count(const BitRows& Rows, std::uint8_t BitValue, std::int32_t FirstRow, std::int32_t LastRow)
{
    CheckBandRows(Rows.Height, FirstRow, LastRow);
    // A picture of 0 bits per pixel stores no bits to cover its width with.
    columns_ = static_cast<std::int32_t>(std::min<std::int64_t>(Rows.Width, std::int64_t{8} * Rows.RowBytes));
    words_ = static_cast<std::size_t>((columns_ + ColumnsPerWord - 1) / ColumnsPerWord);
    // No bit equals a value above 1, and a band whose last row is above its first has no rows.
    const std::int32_t RowCount = BitValue <= 1 && LastRow >= FirstRow ? LastRow - FirstRow + 1 : 0;
    planeCount_ = std::bit_width(static_cast<std::uint32_t>(RowCount));
    planes_.resize(words_ * static_cast<std::size_t>(planeCount_));

    const RowWords Band{RowCount > 0 ? Rows.Row(FirstRow) : nullptr, Rows.Stride, RowCount,
                        static_cast<std::size_t>(Rows.RowBytes), BitValue == 0 ? ~std::uint64_t{0} : 0};
    const std::uint64_t LastWordColumns = words_ > 0 ? SwapColumnOrder(CountedColumns(words_ - 1)) : 0;
    switch (planeCount_) {
    case 0: max_ = 0; break;  // no rows: every count is 0
    case 1: max_ = CountWords<1>(Band, words_, LastWordColumns, planes_.data()); break;
    case 2: max_ = CountWords<2>(Band, words_, LastWordColumns, planes_.data()); break;
    case 3: max_ = CountWords<3>(Band, words_, LastWordColumns, planes_.data()); break;
    case 4: max_ = CountWords<4>(Band, words_, LastWordColumns, planes_.data()); break;
    default: max_ = CountWordsOfTallBand(Band, words_, planeCount_, LastWordColumns, planes_.data()); break;
    }
}

std::int32_t BandCounts::Max() const
{
    if (columns_ <= 0)
        throw Exception(InvalidHistoSize);
    return max_;
}

// Runs end where the profile changes value: those columns are found a word at a time and
// visited by their bits, so the work follows the runs, not the columns.
void BandCounts::RunLengthEncode(std::int32_t Threshold, RunList& Runs) const
{
    if (columns_ < 1)
        throw Exception(InvalidProfileSize);
    Runs.clear();
    // A threshold no count is below, or one above every count the planes can hold, makes
    // the whole profile one run; so it is for every band of blank paper.
    if (Threshold <= 0 || (Threshold >> planeCount_) != 0) {
        Runs.push_back(SignedRun(Threshold <= 0 ? 1 : 0, columns_));
        return;
    }
    std::uint64_t Previous = BarsOfWord(0, Threshold) & 1;  // the first column has no change before it
    std::int32_t Value = static_cast<std::int32_t>(Previous);
    std::int32_t RunStart = 0;
    for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t Bars = BarsOfWord(w, Threshold);
        std::uint64_t Changes = (Bars ^ (Bars << 1 | Previous)) & CountedColumns(w);
        Previous = Bars >> 63;
        for (; Changes != 0; Changes &= Changes - 1) {
            const std::int32_t Column = static_cast<std::int32_t>(w) * ColumnsPerWord + std::countr_zero(Changes);
            Runs.push_back(SignedRun(Value, Column - RunStart));
            Value ^= 1;
            RunStart = Column;
        }
    }
    Runs.push_back(SignedRun(Value, columns_ - RunStart));
}

std::uint64_t BandCounts::BarsOfWord(std::size_t Word, std::int32_t Threshold) const
{
    return SwapColumnOrder(
        AtLeast(planes_.data() + Word * static_cast<std::size_t>(planeCount_), planeCount_, Threshold));
}

// Every column of a word but, in the last word, those past the picture's width.
std::uint64_t BandCounts::CountedColumns(std::size_t Word) const
{
    const std::int32_t Columns = columns_ - static_cast<std::int32_t>(Word) * ColumnsPerWord;
    return Columns >= ColumnsPerWord ? ~std::uint64_t{0} : (std::uint64_t{1} << Columns) - 1;
}

} // namespace quintrel
