#include "DIB.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quintrel {
namespace {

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

} // namespace

std::int32_t TDIB::CountSpanBits(std::int32_t X, std::int32_t Y, std::int32_t Count) const
{
    if (Y < 0 || Y >= Height())
        throw Exception("Invalid line");
    if (X < 0 || Count < 1 || std::int64_t{X} + Count > std::int64_t{8} * RowBytes)
        throw Exception("Invalid span");
    const std::int32_t last = X + Count - 1;
    const std::int32_t firstByte = X / 8;
    const std::int32_t lastByte = last / 8;
    const std::uint8_t* row = RowTable[Y];
    const std::uint8_t leftMask = LeftEdgeMask[X % 8];
    const std::uint8_t rightMask = RightEdgeMask[last % 8];
    if (firstByte == lastByte)
        return BitCount[row[firstByte] & leftMask & rightMask];
    std::int32_t bits = BitCount[row[firstByte] & leftMask] + BitCount[row[lastByte] & rightMask];
    for (std::int32_t j = firstByte + 1; j < lastByte; ++j)
        bits += BitCount[row[j]];
    return bits;
}

// Sums a byte column over up to 255 rows in lanes, then spreads the lanes into the counts;
// chunking the rows keeps the bytes being summed in cache.
void TDIB::BuildColumnHistogram(std::uint8_t BitValue, std::int32_t FirstRow, std::int32_t LastRow,
                                ColumnHistogram& Histogram) const
{
    if (FirstRow < 0 || FirstRow > Height() - 1)
        throw Exception("Invalid start line");
    if (LastRow > Height() - 1)
        throw Exception("Invalid end line");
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
        throw Exception("Invalid histo size");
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
        throw Exception("Invalid profile size");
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

} // namespace quintrel
