/*
 * Builds BMP files for tests byte by byte. A BmpLayout fixes the header fields, and the
 * constructor sizes a zeroed pixel buffer from width, depth and height. Set and Fill write raw
 * pixel values into rows kept top row first. Bytes then lays out a 14-byte file header, a 40-byte
 * info header, the colour table and the rows, bottom row first. OffBits, InfoSize and BfSizeDelta
 * are written as given rather than derived, so malformed files can be made, and Le32, PutLe32 and
 * TopDown edit files already built.
 */
#include "BmpBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quintrel::testing {
namespace {

// Writes the low 16 bits of Value, low byte first; any higher bits are dropped.
void Put16(std::vector<std::uint8_t>& Out, std::uint32_t Value)
{
    Out.push_back(static_cast<std::uint8_t>(Value));
    Out.push_back(static_cast<std::uint8_t>(Value >> 8));
}

void Put32(std::vector<std::uint8_t>& Out, std::uint32_t Value)
{
    Put16(Out, Value & 0xFFFF);
    Put16(Out, Value >> 16);
}

} // namespace

BmpBuilder::BmpBuilder(BmpLayout Layout) : layout_(std::move(Layout))
{
    // Only indexed depths get a default palette: 1 bit gives 2 entries, 4 bits 16, 8 bits 256,
    // each black except entry 0; a 24-bit picture keeps an empty table.
    if (layout_.Palette.empty() && layout_.BitCount <= 8) {
        layout_.Palette.assign(std::size_t{1} << layout_.BitCount, 0);
        layout_.Palette[0] = 0xFFFFFF;  // index 0 white, the others black
    }
    // Rows are padded to a multiple of 4 bytes, worked in 64 bits so a large width cannot
    // overflow: width 30 at 1 bit is 30 bits, rounded to 32, so 4 bytes; width 31 at 8 bits is 248
    // bits, rounded to 256, so 32 bytes.
    const std::int64_t bits = std::int64_t{layout_.Width} * layout_.BitCount;
    stride_ = static_cast<std::int32_t>(((bits + 31) / 32) * 4);
    // A zero or negative height gives no rows at all.
    rows_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(layout_.Height > 0 ? layout_.Height : 0), 0);
}

// No bounds check: Y must lie in [0, Height).
std::uint8_t* BmpBuilder::Row(std::int32_t Y)
{
    return rows_.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(stride_);
}

void BmpBuilder::Set(std::int32_t X, std::int32_t Y, std::uint32_t Value)
{
    std::uint8_t* row = Row(Y);
    switch (layout_.BitCount) {
    case 1: {
        // The leftmost pixel sits in the most significant bit: X 10 is byte 1, mask 0x20; any
        // nonzero Value sets the bit.
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (X % 8));
        row[X / 8] = static_cast<std::uint8_t>(Value ? row[X / 8] | mask : row[X / 8] & ~mask);
        break;
    }
    case 4: {
        std::uint8_t& b = row[X / 2];
        // Even X takes the high nibble, odd X the low one; only the low 4 bits of Value are kept.
        b = X % 2 == 0 ? static_cast<std::uint8_t>((b & 0x0F) | ((Value & 0xF) << 4))
                       : static_cast<std::uint8_t>((b & 0xF0) | (Value & 0xF));
        break;
    }
    case 8: row[X] = static_cast<std::uint8_t>(Value); break;
    case 24:
        row[3 * X] = static_cast<std::uint8_t>(Value);            // blue
        row[3 * X + 1] = static_cast<std::uint8_t>(Value >> 8);   // green
        row[3 * X + 2] = static_cast<std::uint8_t>(Value >> 16);  // red
        break;
    // 16- and 32-bit layouts can be built and written but have no pixel writer.
    default: throw std::logic_error("BmpBuilder: no pixel writer for this depth");
    }
}

void BmpBuilder::Fill(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, std::uint32_t Value)
{
    // Half-open ranges; nothing is written when X1 <= X0 or Y1 <= Y0.
    for (std::int32_t y = Y0; y < Y1; ++y)
        for (std::int32_t x = X0; x < X1; ++x) Set(x, y, Value);
}

std::vector<std::uint8_t> BmpBuilder::Bytes() const
{
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(4 * layout_.Palette.size());
    const std::uint32_t naturalOff = 14 + 40 + paletteBytes;
    // An OffBits below the natural offset makes the resize below cut the header or colour table
    // short; a larger one leaves zero bytes before the rows.
    const std::uint32_t rowStart = layout_.OffBits ? layout_.OffBits : naturalOff;
    const std::size_t fileSize = rowStart + rows_.size();

    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    // Worked in 64 bits so a negative BfSizeDelta is applied before the wrap to 32 bits.
    Put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(fileSize) + layout_.BfSizeDelta));
    Put32(out, 0);
    Put32(out, rowStart);
    // The header body that follows is always laid out as 40 bytes, whatever InfoSize says.
    Put32(out, layout_.InfoSize);
    Put32(out, static_cast<std::uint32_t>(layout_.Width));
    Put32(out, static_cast<std::uint32_t>(layout_.Height));
    Put16(out, 1);
    Put16(out, layout_.BitCount);
    Put32(out, layout_.Compression);
    Put32(out, static_cast<std::uint32_t>(rows_.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(layout_.Palette.size()));
    Put32(out, 0);
    for (std::uint32_t rgb : layout_.Palette) Put32(out, rgb);
    // Pads with zeros up to rowStart, or truncates to it.
    out.resize(rowStart, 0);
    const std::size_t stride = static_cast<std::size_t>(stride_);
    // Rows go out last row first, as a positive height requires; the guard keeps a zero stride
    // from dividing by zero when the buffer is empty.
    for (std::size_t y = rows_.size() / (stride ? stride : 1); y-- > 0;)
        out.insert(out.end(), rows_.begin() + static_cast<std::ptrdiff_t>(y * stride),
                   rows_.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    return out;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& Bmp, std::size_t At)
{
    // at() throws std::out_of_range when the four bytes run past the end.
    return Bmp.at(At) | Bmp.at(At + 1) << 8 | Bmp.at(At + 2) << 16 | static_cast<std::uint32_t>(Bmp.at(At + 3)) << 24;
}

void PutLe32(std::vector<std::uint8_t>& Bmp, std::size_t At, std::uint32_t Value)
{
    for (std::size_t i = 0; i < 4; ++i) Bmp.at(At + i) = static_cast<std::uint8_t>(Value >> (8 * i));
}

std::vector<std::uint8_t> TopDown(std::vector<std::uint8_t> Bmp)
{
    // Needs a positive height in the header and pixel data that runs to the end of the file; the
    // stride is that data's size over the height.
    const auto height = static_cast<std::int32_t>(Le32(Bmp, 22));
    const std::size_t offBits = Le32(Bmp, 10);
    const std::size_t stride = (Bmp.size() - offBits) / static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rows(Bmp.begin() + static_cast<std::ptrdiff_t>(offBits), Bmp.end());
    // Copies from a separate copy of the rows so none is overwritten before it moves: the last
    // stored row, the top one, goes first.
    for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r)
        std::copy_n(rows.end() - static_cast<std::ptrdiff_t>((r + 1) * stride), stride,
                    Bmp.begin() + static_cast<std::ptrdiff_t>(offBits + r * stride));
    PutLe32(Bmp, 22, static_cast<std::uint32_t>(-height));
    return Bmp;
}

} // namespace quintrel::testing
