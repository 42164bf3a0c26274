#include "Floor.h"

#include <algorithm>
#include <cstring>

namespace quintrel::bench {
namespace {

std::uint32_t Le32(const std::uint8_t* P)
{
    return P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t{P[3]} << 24);
}

// Each byte of the result holds the number of set bits of that byte of Word. Plain
// arithmetic rather than std::popcount, which without a popcount instruction is a call per
// word: the floor must be the fastest way to look at every byte, not a slow one.
constexpr std::uint64_t ByteBitCounts(std::uint64_t Word)
{
    Word -= (Word >> 1) & 0x5555'5555'5555'5555u;
    Word = (Word & 0x3333'3333'3333'3333u) + ((Word >> 2) & 0x3333'3333'3333'3333u);
    return (Word + (Word >> 4)) & 0x0F0F'0F0F'0F0F'0F0Fu;
}

// A byte lane holds up to 255, the counts of 31 words.
constexpr std::size_t WordsPerLaneSum = 31;

std::uint64_t SumOfLanes(std::uint64_t Lanes)
{
    return (Lanes * 0x0101'0101'0101'0101u) >> 56;
}

std::uint64_t CountRowBits(const std::uint8_t* Row, std::size_t RowBytes)
{
    const std::size_t Words = RowBytes / 8;
    std::uint64_t Bits = 0;
    for (std::size_t First = 0; First < Words; First += WordsPerLaneSum) {
        std::uint64_t Lanes = 0;
        for (std::size_t w = First; w < std::min(Words, First + WordsPerLaneSum); ++w) {
            std::uint64_t Word;
            std::memcpy(&Word, Row + 8 * w, sizeof Word);
            Lanes += ByteBitCounts(Word);
        }
        Bits += SumOfLanes(Lanes);
    }
    for (std::size_t i = 8 * Words; i < RowBytes; ++i) Bits += SumOfLanes(ByteBitCounts(Row[i]));
    return Bits;
}

} // namespace

std::uint64_t ReadFloor(std::span<const std::uint8_t> Bmp, const std::vector<BandRows>& Bands)
{
    const std::vector<std::uint8_t> Copy(Bmp.begin(), Bmp.end());
    // A bottom-up 1-bit picture as BenchPage draws it.
    const std::uint32_t OffBits = Le32(Copy.data() + 10);
    const std::uint32_t Width = Le32(Copy.data() + 18);
    const std::uint32_t Height = Le32(Copy.data() + 22);
    const std::size_t Stride = (std::size_t{Width} + 31) / 32 * 4;
    const std::size_t RowBytes = (std::size_t{Width} + 7) / 8;
    std::uint64_t Bits = 0;
    const std::uint8_t* TopRow = Copy.data() + OffBits + (Height - 1) * Stride;
    for (const BandRows& Band : Bands)
        for (std::int32_t Row = Band.FirstRow; Row <= Band.LastRow; ++Row)
            Bits += CountRowBits(TopRow - static_cast<std::size_t>(Row) * Stride, RowBytes);
    return Bits;
}

} // namespace quintrel::bench
