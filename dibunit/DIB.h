#pragma once

#include "BitRows.h"
#include "ByteStream.h"
#include "Exception.h"
#include "MemoryBlock.h"
#include "quintrel/Limits.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quintrel {

#pragma pack(push, 1)
struct BitmapFileHeader {
    std::uint16_t bfType;
    std::uint32_t bfSize;
    std::uint16_t bfReserved1;
    std::uint16_t bfReserved2;
    std::uint32_t bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == 14);

// Counts of black pixels per column of a band, one per bit position of a stored row.
using ColumnHistogram = std::vector<std::int32_t>;
// Signed widths of the maximal runs of a 0/1 profile: bars positive, spaces negative.
using RunList = std::vector<std::int32_t>;

// One BMP picture held as the file stores it (info header, colour table, rows
// bottom row first) in one memory block, with a row table whose entry 0 is the top row.
// A stream whose headers do not describe rows inside that block is rejected, and the
// image is then empty. An empty image has no pointers into freed memory: its sizes are 0.
class TDIB {
public:
    TDIB();
    virtual ~TDIB();
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    void LoadFromStream(ByteStream& Stream);
    void Clear();
    void Lock();
    void Unlock();

    std::int32_t Width() const;
    std::int32_t Height() const;
    std::uint32_t PaletteEntry(std::int32_t Index) const;
    std::int32_t BlackIndex() const;

    std::uint32_t ReadPixel(std::int32_t X, std::int32_t Y) const { return (this->*readPixel_)(X, Y); }
    void WritePixel(std::int32_t X, std::int32_t Y, std::int32_t Value) { (this->*writePixel_)(X, Y, Value); }
    bool HasPixelRoutines() const { return readPixel_ != &TDIB::ReadUnbound; }

    // The loaded rows, top row first, for the band operations.
    BitRows Rows() const;

    // Band profile operations over the loaded rows.
    std::int32_t CountSpanBits(std::int32_t X, std::int32_t Y, std::int32_t Count) const;
    // Histogram is assigned 8 x RowBytes counts, reusing its capacity.
    void BuildColumnHistogram(std::uint8_t BitValue, std::int32_t FirstRow, std::int32_t LastRow,
                              ColumnHistogram& Histogram) const;

    // Limits that keep a header from making us allocate without bound: the block after the
    // file header, the bits of one row (which size a histogram) and the rows (which size the
    // row table): the read's own limits.
    static constexpr std::uint32_t MaxBlockSize = 1u << 30;
    static constexpr std::int64_t MaxRowBits = MaxReadColumns;
    static constexpr std::int32_t MaxHeight = static_cast<std::int32_t>(MaxReadRows);

    // Fields, in the order the image format defines them.
    std::unique_ptr<std::uint8_t*[]> RowTable;
    std::unique_ptr<MemoryBlock> MemHandle;
    std::uint8_t* Memory = nullptr;
    bool OwnsHandle = true;
    std::int32_t PackedSize = 0;
    std::uint8_t PixelFormat = 3;
    std::int32_t LockCount = 0;
    BitmapFileHeader FileHeader{};
    std::uint8_t* InfoHeader = nullptr;
    std::uint8_t* Palette = nullptr;
    std::uint8_t* Bits = nullptr;
    std::int32_t PaletteCount = 0;
    std::uint32_t ColorsUsed = 0;
    std::int32_t Stride = 0;
    std::int32_t RowBytes = 0;

private:
    using ReadRoutine = std::uint32_t (TDIB::*)(std::int32_t, std::int32_t) const;
    using WriteRoutine = void (TDIB::*)(std::int32_t, std::int32_t, std::int32_t);

    void ReadBlock(ByteStream& Stream);
    void DeriveLayout();
    void BindPixelRoutines(std::uint16_t BitCount);
    void BuildRowTable();

    std::uint32_t ReadPixel1(std::int32_t X, std::int32_t Y) const;
    std::uint32_t ReadPixel4(std::int32_t X, std::int32_t Y) const;
    std::uint32_t ReadPixel8(std::int32_t X, std::int32_t Y) const;
    std::uint32_t ReadPixel24(std::int32_t X, std::int32_t Y) const;
    void WritePixel1(std::int32_t X, std::int32_t Y, std::int32_t Value);
    void WritePixel4(std::int32_t X, std::int32_t Y, std::int32_t Value);
    void WritePixel8(std::int32_t X, std::int32_t Y, std::int32_t Value);
    void WritePixel24(std::int32_t X, std::int32_t Y, std::int32_t Value);
    // Bound while no depth has pixel routines, so a stray call fails with a message.
    [[noreturn]] std::uint32_t ReadUnbound(std::int32_t X, std::int32_t Y) const;
    [[noreturn]] void WriteUnbound(std::int32_t X, std::int32_t Y, std::int32_t Value);

    ReadRoutine readPixel_ = &TDIB::ReadUnbound;
    WriteRoutine writePixel_ = &TDIB::WriteUnbound;
};

// Array operations of a band profile. Runs is assigned, reusing its capacity.
void FreeProfile(ColumnHistogram& Histogram);
std::int32_t HistogramMax(const std::int32_t* Values, std::int32_t Count);
void Binarize(std::int32_t* Values, std::int32_t Count, std::int32_t Threshold);
void RunLengthEncode(const std::int32_t* Values, std::int32_t Count, RunList& Runs);

} // namespace quintrel
