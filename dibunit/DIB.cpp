/*
 * Loads a BMP picture from a byte stream. It reads and checks the 14-byte file header, then reads
 * the rest of the file into one memory block. It decodes and checks the info header, works out
 * where the colour table and rows lie, and points into the block. It binds the pixel routines for
 * the depth and builds a row table that is top row first. Any failure after the block is read
 * clears the image, so it is left empty. Lock and Unlock count nested locks, and Memory is set
 * only while at least one lock is held.
 */
#include "DIB.h"

#include <array>
#include <cstddef>

namespace quintrel {
namespace {

constexpr std::uint16_t BitmapType = 0x4D42;  // "BM"
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;

constexpr const char* InvalidFile = "Invalid bitmap file !";
constexpr const char* InvalidHeader = "Invalid bitmap header !";
constexpr const char* CompressedBitmap = "Compressed bitmap not supported !";
constexpr const char* TooLarge = "Bitmap too large !";

std::uint16_t Le16(const std::uint8_t* P)
{
    return static_cast<std::uint16_t>(P[0] | (P[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* P)
{
    // The top byte is widened before the shift by 24, so a byte of 0x80 or more does not shift
    // into the sign bit of int.
    return P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t{P[3]} << 24);
}

BitmapFileHeader DecodeFileHeader(const std::uint8_t* P)
{
    // The offsets 0, 2, 6, 8 and 10 follow the packed field order of BitmapFileHeader.
    return {Le16(P), Le32(P + 2), Le16(P + 6), Le16(P + 8), Le32(P + 10)};
}

struct InfoFields {
    std::uint32_t Size;
    std::int32_t Width;
    std::int32_t Height;
    std::uint16_t BitCount;
    std::uint32_t Compression;
    std::uint32_t ClrUsed;
};

InfoFields DecodeInfoHeader(const std::uint8_t* P)
{
    // Width and height are read as signed, so a height with its top bit set becomes negative and
    // CheckInfoHeader rejects it.
    return {Le32(P), static_cast<std::int32_t>(Le32(P + 4)), static_cast<std::int32_t>(Le32(P + 8)),
            Le16(P + 14), Le32(P + 16), Le32(P + 32)};
}

// The size of the block after the file header, refused before anything is allocated.
std::size_t BlockSizeOf(const BitmapFileHeader& Header)
{
    // This check keeps the subtraction below from wrapping, and it leaves at least the 40 bytes
    // that DecodeInfoHeader reads.
    if (Header.bfSize < FileHeaderSize + InfoHeaderSize)
        throw Exception(InvalidHeader);
    const std::size_t size = Header.bfSize - FileHeaderSize;
    if (size > TDIB::MaxBlockSize)
        throw Exception(TooLarge);
    return size;
}

void CheckInfoHeader(const InfoFields& Info)
{
    // A width of 0 passes. Only positive heights are accepted, so only files that store the bottom
    // row first load.
    if (Info.Size != InfoHeaderSize || Info.Width < 0 || Info.Height <= 0)
        throw Exception(InvalidHeader);
    if (Info.Compression != 0)
        throw Exception(CompressedBitmap);
    // The product is taken in 64 bits, so a large width times the depth cannot overflow before it
    // is compared.
    if (std::int64_t{Info.Width} * Info.BitCount > TDIB::MaxRowBits || Info.Height > TDIB::MaxHeight)
        throw Exception(TooLarge);
}

struct RowLayout {
    std::int32_t PaletteCount;
    std::int32_t Stride;
    std::int32_t RowBytes;
    std::size_t RowStart;  // offset of the first stored row in the block
};

// The colour table and the rows must lie inside the block, and the rows after the info
// header: rows over it would let a pixel write change the picture's size. Rows may overlap
// a colour table of 2^BitCount entries, because writers store only the colours in use.
RowLayout ComputeLayout(const InfoFields& Info, std::uint32_t OffBits, std::size_t BlockSize)
{
    CheckInfoHeader(Info);
    const std::int64_t rowBits = std::int64_t{Info.Width} * Info.BitCount;
    RowLayout layout{};
    layout.PaletteCount = Info.BitCount <= 8 ? 1 << Info.BitCount : 0;
    // The stride rounds the bits of a row up to whole 32-bit words. For example, a width of 10 at
    // 1 bit per pixel is 10 bits, which gives (10+31)/32*4 = 4 bytes of stride but only (10+7)/8 =
    // 2 RowBytes.
    layout.Stride = static_cast<std::int32_t>((rowBits + 31) / 32 * 4);
    layout.RowBytes = static_cast<std::int32_t>((rowBits + 7) / 8);

    // For example, at 8 bits per pixel the table ends at 40 + 4*256 = 1064 bytes into the block.
    const std::size_t tableEnd = InfoHeaderSize + 4 * static_cast<std::size_t>(layout.PaletteCount);
    // An OffBits of 0 means the rows follow the colour table. Any other value must be at least 54,
    // so the rows cannot start inside the headers.
    if (tableEnd > BlockSize || (OffBits != 0 && OffBits < FileHeaderSize + InfoHeaderSize))
        throw Exception(InvalidHeader);
    // OffBits counts from the start of the file, but the block begins after the 14-byte file
    // header.
    layout.RowStart = OffBits != 0 ? OffBits - FileHeaderSize : tableEnd;
    // The height is known to be positive here, and the product is taken in 64 bits so it cannot
    // overflow.
    const std::uint64_t rowsBytes = std::uint64_t{static_cast<std::uint32_t>(Info.Height)} * layout.Stride;
    if (layout.RowStart + rowsBytes > BlockSize)
        throw Exception(InvalidHeader);
    return layout;
}

} // namespace

TDIB::TDIB() = default;

TDIB::~TDIB()
{
    Clear();
}

void TDIB::LoadFromStream(ByteStream& Stream)
{
    // Clearing first means a failed load never leaves the previous picture behind.
    Clear();
    std::array<std::uint8_t, FileHeaderSize> header{};
    // header is zero-filled, so a short read gives a bfType of 0, and the check below rejects it.
    ReadFully(Stream, header.data(), header.size());
    FileHeader = DecodeFileHeader(header.data());
    if (FileHeader.bfType != BitmapType)
        throw Exception(InvalidFile);
    try {
        ReadBlock(Stream);
        DeriveLayout();
        BuildRowTable();
    } catch (...) {
        // Undoes any block, pointers and routines set before the failure, then rethrows the same
        // exception.
        Clear();
        throw;
    }
}

// A stream shorter than the header says is no error: the block is zero-filled.
void TDIB::ReadBlock(ByteStream& Stream)
{
    MemHandle = std::make_unique<MemoryBlock>(BlockSizeOf(FileHeader), Stream);
    // This lock stays held until Clear, which gives DeriveLayout and BuildRowTable a valid Memory.
    Lock();
}

void TDIB::DeriveLayout()
{
    const InfoFields info = DecodeInfoHeader(Memory);
    const RowLayout layout = ComputeLayout(info, FileHeader.bfOffBits, MemHandle->Size());
    // The pointers are set only after ComputeLayout has accepted the layout. Width and Height read
    // InfoHeader, so BuildRowTable sees the checked height.
    InfoHeader = Memory;
    PaletteCount = layout.PaletteCount;
    ColorsUsed = info.ClrUsed;
    Palette = Memory + InfoHeaderSize;
    Bits = Memory + layout.RowStart;
    Stride = layout.Stride;
    RowBytes = layout.RowBytes;
    BindPixelRoutines(info.BitCount);
    // For example, at 8 bits per pixel with a width of 10 and a height of 2, the stride is 12, so
    // PackedSize is 1024 + 40 + 24 = 1088.
    PackedSize = 4 * PaletteCount + static_cast<std::int32_t>(InfoHeaderSize) + info.Height * Stride;
}

// Other depths load without pixel routines and leave PixelFormat as it was.
void TDIB::BindPixelRoutines(std::uint16_t BitCount)
{
    struct Routines {
        std::uint16_t BitCount;
        std::uint8_t Format;
        ReadRoutine Read;
        WriteRoutine Write;
    };
    static constexpr std::array<Routines, 4> ByDepth = {{
        {1, 1, &TDIB::ReadPixel1, &TDIB::WritePixel1},
        {4, 2, &TDIB::ReadPixel4, &TDIB::WritePixel4},
        {8, 3, &TDIB::ReadPixel8, &TDIB::WritePixel8},
        {24, 6, &TDIB::ReadPixel24, &TDIB::WritePixel24},
    }};
    for (const Routines& routines : ByDepth) {
        // The depths in the table are distinct, so at most one entry matches.
        if (routines.BitCount == BitCount) {
            readPixel_ = routines.Read;
            writePixel_ = routines.Write;
            PixelFormat = routines.Format;
        }
    }
}

// Entry 0 is the top row of the picture, which the file stores last.
void TDIB::BuildRowTable()
{
    const std::int32_t height = Height();
    RowTable = std::make_unique<std::uint8_t*[]>(static_cast<std::size_t>(height));
    for (std::int32_t i = 0; i < height; ++i)
        RowTable[static_cast<std::size_t>(i)] = Bits + static_cast<std::ptrdiff_t>(height - 1 - i) * Stride;
}

void TDIB::Clear()
{
    RowTable.reset();
    // Every nested lock is released, so the block is unlocked and Memory becomes null.
    while (LockCount > 0)
        Unlock();
    if (!OwnsHandle)
        static_cast<void>(MemHandle.release());
    MemHandle.reset();
    InfoHeader = nullptr;
    Palette = nullptr;
    Bits = nullptr;
    PaletteCount = 0;
    ColorsUsed = 0;
    Stride = 0;
    RowBytes = 0;
    PackedSize = 0;
    readPixel_ = &TDIB::ReadUnbound;
    writePixel_ = &TDIB::WriteUnbound;
}

std::uint32_t TDIB::ReadUnbound(std::int32_t, std::int32_t) const
{
    throw Exception("No pixel access at this bitmap depth !");
}

void TDIB::WriteUnbound(std::int32_t, std::int32_t, std::int32_t)
{
    throw Exception("No pixel access at this bitmap depth !");
}

void TDIB::Lock()
{
    if (!MemHandle)
        return;
    // Only the first lock fetches the pointer; nested locks only raise the count.
    if (LockCount == 0)
        Memory = MemHandle->Lock();
    ++LockCount;
}

void TDIB::Unlock()
{
    if (LockCount == 0)
        return;
    if (--LockCount == 0) {
        MemHandle->Unlock();
        Memory = nullptr;
    }
}

BitRows TDIB::Rows() const
{
    const std::int32_t height = Height();
    // Row(Y) = RowTable[0] - Y*Stride = Bits + (height-1-Y)*Stride, which is the same row as
    // RowTable[Y].
    return {height > 0 ? RowTable[0] : nullptr, -static_cast<std::ptrdiff_t>(Stride), Width(), height, RowBytes};
}

std::int32_t TDIB::Width() const
{
    // These read the header bytes on each call, and they are 0 once the image has been cleared.
    return InfoHeader ? static_cast<std::int32_t>(Le32(InfoHeader + 4)) : 0;
}

std::int32_t TDIB::Height() const
{
    return InfoHeader ? static_cast<std::int32_t>(Le32(InfoHeader + 8)) : 0;
}

std::uint32_t TDIB::PaletteEntry(std::int32_t Index) const
{
    // The index is checked against PaletteCount, which comes from the depth, and not against
    // ColorsUsed.
    if (Index < 0 || Index >= PaletteCount)
        throw Exception("Invalid palette index");
    return Le32(Palette + 4 * static_cast<std::size_t>(Index));
}

// The reserved byte of an entry plays no part in its colour.
std::int32_t TDIB::BlackIndex() const
{
    for (std::int32_t i = 0; i < PaletteCount; ++i)
        if ((PaletteEntry(i) & 0x00FFFFFF) == 0)
            return i;
    // The result is also 0 when no entry is black or the picture has no colour table.
    return 0;
}

namespace {

// Indexed by X mod 8: the leftmost pixel is the most significant bit.
constexpr std::array<std::uint8_t, 8> BitMask = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr std::array<std::uint8_t, 8> ClearMask = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

} // namespace

std::uint32_t TDIB::ReadPixel1(std::int32_t X, std::int32_t Y) const
{
    // None of the pixel routines checks its bounds, so callers must keep X and Y inside the
    // picture.
    return (RowTable[Y][X / 8] & BitMask[X % 8]) != 0 ? 1 : 0;
}

std::uint32_t TDIB::ReadPixel4(std::int32_t X, std::int32_t Y) const
{
    const std::uint8_t pair = RowTable[Y][X / 2];
    // An even X is the high nibble, which is the leftmost pixel of the pair.
    return X % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

std::uint32_t TDIB::ReadPixel8(std::int32_t X, std::int32_t Y) const
{
    return RowTable[Y][X];
}

std::uint32_t TDIB::ReadPixel24(std::int32_t X, std::int32_t Y) const
{
    const std::uint8_t* bgr = RowTable[Y] + 3 * static_cast<std::ptrdiff_t>(X);
    // The file stores blue, green, red. For example, the bytes 10 20 30 are returned as 0x102030,
    // with red in the low byte.
    return bgr[2] | (bgr[1] << 8) | (std::uint32_t{bgr[0]} << 16);
}

void TDIB::WritePixel1(std::int32_t X, std::int32_t Y, std::int32_t Value)
{
    std::uint8_t& byte = RowTable[Y][X / 8];
    // Any positive Value sets the bit; zero or a negative Value clears it.
    byte = static_cast<std::uint8_t>(Value > 0 ? byte | BitMask[X % 8] : byte & ClearMask[X % 8]);
}

void TDIB::WritePixel4(std::int32_t X, std::int32_t Y, std::int32_t Value)
{
    std::uint8_t& pair = RowTable[Y][X / 2];
    // Only the low four bits of Value are stored.
    const int nibble = Value & 0x0F;
    pair = static_cast<std::uint8_t>(X % 2 == 0 ? (pair & 0x0F) | (nibble << 4) : (pair & 0xF0) | nibble);
}

void TDIB::WritePixel8(std::int32_t X, std::int32_t Y, std::int32_t Value)
{
    RowTable[Y][X] = static_cast<std::uint8_t>(Value);
}

void TDIB::WritePixel24(std::int32_t X, std::int32_t Y, std::int32_t Value)
{
    const auto word = static_cast<std::uint32_t>(Value);
    std::uint8_t* bgr = RowTable[Y] + 3 * static_cast<std::ptrdiff_t>(X);
    // This is the inverse of ReadPixel24: bits 16 to 23 go to the first stored byte.
    bgr[0] = static_cast<std::uint8_t>(word >> 16);
    bgr[1] = static_cast<std::uint8_t>(word >> 8);
    bgr[2] = static_cast<std::uint8_t>(word);
}

} // namespace quintrel
