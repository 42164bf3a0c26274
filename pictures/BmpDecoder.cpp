#include "BmpDecoder.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

namespace quintrel::pictures {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreInfoSize = 12;  // the oldest header: 16-bit sizes, 3-byte colours
constexpr std::uint32_t CommonInfoSize = 40;
constexpr std::uint32_t MaskedInfoSize = 108;  // the first header that carries its colour masks
constexpr std::uint32_t PlainRgb = 0;
constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;
constexpr std::uint32_t BitFields = 3;
constexpr std::size_t MonochromePaletteSize = 2 * 4;

using Bytes = std::span<const std::uint8_t>;

std::uint32_t Le32(Bytes File, std::size_t At)
{
    return File[At] | File[At + 1] << 8 | File[At + 2] << 16 | std::uint32_t{File[At + 3]} << 24;
}

std::uint16_t Le16(Bytes File, std::size_t At) { return static_cast<std::uint16_t>(File[At] | File[At + 1] << 8); }

// Qt's reader takes these sizes for the common header and its extensions; any other
// size it reads as the oldest, 12-byte header.
bool IsWindowsInfoSize(std::uint32_t InfoSize)
{
    return InfoSize == 40 || InfoSize == 64 || InfoSize == 108 || InfoSize == 124;
}

// The headers' fields, read as Qt's reader reads them.
struct BmpInfo {
    std::int32_t OffBits = 0;  // signed: a larger offset is passed over
    std::uint32_t InfoSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;  // negative when the rows are stored top row first
    std::uint16_t Planes = 0;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = PlainRgb;
    std::uint32_t ColorsUsed = 0;
    std::int32_t XPelsPerMeter = 0;
    std::array<std::uint32_t, 3> Masks{};  // red, green, blue, from the headers that carry them
    std::size_t HeadersEnd = 0;           // where reading the headers stopped
};

BmpInfo ReadHeaders(Bytes File)
{
    if (File.size() < FileHeaderSize + 4) throw Error("the file ends in its headers");
    BmpInfo info;
    info.OffBits = static_cast<std::int32_t>(Le32(File, 10));
    info.InfoSize = Le32(File, 14);
    if (!IsWindowsInfoSize(info.InfoSize)) {
        info.HeadersEnd = FileHeaderSize + CoreInfoSize;
        if (File.size() < info.HeadersEnd) throw Error("the file ends in its headers");
        info.Width = static_cast<std::int16_t>(Le16(File, 18));
        info.Height = static_cast<std::int16_t>(Le16(File, 20));
        info.Planes = Le16(File, 22);
        info.BitCount = Le16(File, 24);
        return info;
    }
    info.HeadersEnd = FileHeaderSize + (info.InfoSize >= MaskedInfoSize ? info.InfoSize : CommonInfoSize);
    if (File.size() < info.HeadersEnd) throw Error("the file ends in its headers");
    info.Width = static_cast<std::int32_t>(Le32(File, 18));
    info.Height = static_cast<std::int32_t>(Le32(File, 22));
    info.Planes = Le16(File, 26);
    info.BitCount = Le16(File, 28);
    info.Compression = Le32(File, 30);
    info.XPelsPerMeter = static_cast<std::int32_t>(Le32(File, 38));
    info.ColorsUsed = Le32(File, 46);
    if (info.InfoSize >= MaskedInfoSize) info.Masks = {Le32(File, 54), Le32(File, 58), Le32(File, 62)};
    return info;
}

void RequireKnownLayout(const BmpInfo& Info)
{
    const std::uint16_t bits = Info.BitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw Error("its depth of " + std::to_string(bits) + " bits per pixel is not one BMP has");
    if (Info.Planes != 1) throw Error("it has " + std::to_string(Info.Planes) + " planes; a BMP picture has 1");
    const std::uint32_t c = Info.Compression;
    if (!(c == PlainRgb || (bits == 4 && c == Rle4) || (bits == 8 && c == Rle8) ||
          ((bits == 16 || bits == 32) && c == BitFields)))
        throw Error("its compression " + std::to_string(c) + " does not go with " + std::to_string(bits) +
                    " bits per pixel");
}

std::int64_t RowsOf(const BmpInfo& Info) { return Info.Height < 0 ? -std::int64_t{Info.Height} : Info.Height; }

std::ptrdiff_t StoredStride(const BmpInfo& Info)
{
    return (std::ptrdiff_t{Info.Width} * Info.BitCount + 31) / 32 * 4;
}

std::int32_t ResolutionOf(const BmpInfo& Info) { return DpiFromPerMetre(Info.XPelsPerMeter); }

// The window reads plain 1-bit files itself, without Qt's size cap.
bool IsPlainMonochrome(const BmpInfo& Info)
{
    return IsWindowsInfoSize(Info.InfoSize) && Info.BitCount == 1 && Info.Compression == PlainRgb &&
           Info.Width > 0 && Info.Height != 0 && (Info.ColorsUsed == 0 || Info.ColorsUsed == 2) &&
           static_cast<std::uint32_t>(Info.OffBits) >= FileHeaderSize + Info.InfoSize + MonochromePaletteSize;
}

constexpr std::uint32_t Black = 0;

std::uint32_t Colour(Bytes File, std::size_t At)
{
    const std::uint32_t blue = File[At], green = File[At + 1], red = File[At + 2];
    return red << 16 | green << 8 | blue;
}

// Which bit is bars: the first palette entry that is pure black, else entry 0, as the
// window's read of the picture it holds.
std::uint8_t BlackIndex(std::uint32_t First, std::uint32_t Second)
{
    return First != Black && Second == Black ? 1 : 0;
}

void RequireRowsInFile(Bytes File, const BmpInfo& Info, std::size_t RowsAt)
{
    const auto rowBytes = static_cast<std::uint64_t>(StoredStride(Info));
    if (RowsAt > File.size() || static_cast<std::uint64_t>(RowsOf(Info)) > (File.size() - RowsAt) / rowBytes)
        throw Error("the file ends before its last row");
}

// The stored rows themselves as the page, once they are known to be in the file.
Page ViewOfRows(std::shared_ptr<const HeldBytes> File, const BmpInfo& Info, std::size_t RowsAt, PixelFormat Format,
                std::uint8_t BarBit, const PictureOptions& Options)
{
    RequirePageSize(Info.Width, RowsOf(Info), BitsPerPixel(Format), Options);
    RequireRowsInFile(File->Bytes, Info, RowsAt);
    const std::ptrdiff_t stride = StoredStride(Info);
    const auto rows = static_cast<std::int32_t>(RowsOf(Info));
    const std::uint8_t* first = File->Bytes.data() + RowsAt;
    // Stored bottom row first unless the height is negative.
    const bool bottomUp = Info.Height > 0;
    const ImageView view(bottomUp ? first + (rows - 1) * stride : first, Info.Width, rows,
                         bottomUp ? -stride : stride, Format, BarBit);
    return Page(view, 1, ResolutionOf(Info), std::move(File));
}

Page DecodePlainMonochrome(std::shared_ptr<const HeldBytes> File, const BmpInfo& Info, const PictureOptions& Options)
{
    const Bytes bytes(File->Bytes);
    RequirePageSize(Info.Width, RowsOf(Info), 1, Options);
    const std::size_t paletteAt = FileHeaderSize + Info.InfoSize;
    if (bytes.size() < paletteAt + MonochromePaletteSize) throw Error("the file ends before its colours");
    const std::uint8_t barBit = BlackIndex(Colour(bytes, paletteAt), Colour(bytes, paletteAt + 4));
    return ViewOfRows(std::move(File), Info, static_cast<std::uint32_t>(Info.OffBits), PixelFormat::Mono1, barBit,
                      Options);
}

// Reads as Qt's device does: a read past the end leaves the target as it was.
class Cursor {
public:
    Cursor(Bytes File, std::size_t At) : file_(File), at_(At) {}

    std::size_t At() const { return at_; }
    bool AtEnd() const { return at_ >= file_.size(); }
    bool Get(std::uint8_t& Byte)
    {
        if (AtEnd()) return false;
        Byte = file_[at_++];
        return true;
    }
    void Skip()
    {
        if (!AtEnd()) ++at_;
    }
    bool Read(std::uint8_t* Target, std::size_t Count)
    {
        if (Count == 0) return true;
        if (AtEnd() || file_.size() - at_ < Count) {
            at_ = std::max(at_, file_.size());
            return false;
        }
        std::memcpy(Target, file_.data() + at_, Count);
        at_ += Count;
        return true;
    }

private:
    Bytes file_;
    std::size_t at_;
};

// Where the colour table or masks begin and the rows after them, with the colours.
struct ColourTable {
    std::vector<std::uint32_t> Entries;  // 0xRRGGBB, 256 of them, missing ones black
    std::size_t Count = 0;               // how many the file holds
};

ColourTable ReadColourTable(Cursor& At, const BmpInfo& Info)
{
    const std::uint32_t count = Info.ColorsUsed != 0 ? Info.ColorsUsed : 1u << Info.BitCount;
    if (count > 256) throw Error("its colour table of " + std::to_string(count) + " colours is more than BMP has");
    const std::size_t entrySize = Info.InfoSize == CoreInfoSize ? 3 : 4;
    ColourTable table;
    table.Entries.assign(256, Black);
    table.Count = count;
    std::array<std::uint8_t, 4> entry{};
    for (std::size_t i = 0; i < count; ++i) {
        // Qt's reader also wants something after the last colour.
        if (!At.Read(entry.data(), entrySize) || At.AtEnd()) throw Error("the file ends before its colours");
        table.Entries[i] = Colour(entry, 0);
    }
    return table;
}

// Decoded indices, one byte each, rows bottom row first as Qt's reader fills them; a
// run may spill into the next row, as there.
struct IndexRows {
    std::vector<std::uint8_t> Data;
    std::ptrdiff_t Stride = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    std::uint8_t* Row(std::int32_t FromTop) { return Data.data() + FromTop * Stride; }
};

IndexRows NewIndexRows(const BmpInfo& Info, const PictureOptions& Options, MemoryReservation& Reservation)
{
    IndexRows rows;
    rows.Width = Info.Width;
    rows.Height = RowsOf(Info);
    rows.Stride = (std::ptrdiff_t{Info.Width} + 3) / 4 * 4;
    RequirePageBytes(Info.Width, rows.Height, static_cast<std::uint64_t>(rows.Stride) * rows.Height, Options);
    Reservation = ReserveMemory(Options.Budget, static_cast<std::uint64_t>(rows.Stride) * rows.Height);
    rows.Data.assign(static_cast<std::size_t>(rows.Stride) * rows.Height, 0);
    return rows;
}

void DecodeRunLengths(Cursor& In, IndexRows& Rows, bool FourBits)
{
    const std::int32_t w = Rows.Width, h = Rows.Height;
    std::uint8_t* data = Rows.Data.data();
    std::uint8_t* p = data + (h - 1) * Rows.Stride;
    // Only the bottom row's end bounds a run, so that runs spill upwards as in Qt's reader.
    const std::uint8_t* endp = p + w;
    std::int32_t x = 0, y = 0;
    std::uint8_t b = 0;
    const auto clamp = [&](std::uint8_t Count) {
        return p + Count > endp ? static_cast<std::uint8_t>(endp - p) : Count;
    };
    while (y < h) {
        if (!In.Get(b)) break;
        if (b != 0) {  // a run of one value (two alternating nibbles)
            const std::uint8_t count = clamp(b);
            // A missing byte leaves Qt's reader with the count where the value would be.
            std::uint8_t value = FourBits ? count : 0;
            In.Get(value);
            for (std::int32_t i = 0; i < count; ++i)
                *p++ = FourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
            x += count;
            continue;
        }
        if (!In.Get(b) || b == 1) break;  // end of the picture
        if (b == 0) {                     // end of the row
            x = 0;
            ++y;
            p = data + (h - y - 1) * Rows.Stride;
        } else if (b == 2) {  // a jump
            std::uint8_t dx = 0, dy = 0;
            In.Get(dx);
            In.Get(dy);
            x += dx;
            y += dy;
            if (static_cast<std::uint32_t>(x) >= static_cast<std::uint32_t>(w)) x = w - 1;
            if (static_cast<std::uint32_t>(y) >= static_cast<std::uint32_t>(h)) y = h - 1;
            p = data + (h - y - 1) * Rows.Stride + x;
        } else if (FourBits) {  // literal nibbles, padded to a word
            const std::uint8_t count = clamp(b);
            b = count;
            for (std::int32_t i = 0; i < count / 2; ++i) {
                In.Get(b);
                *p++ = b >> 4;
                *p++ = b & 0x0F;
            }
            if (count % 2 == 1) {
                std::uint8_t last = 0;
                In.Get(last);
                *p++ = last >> 4;
            }
            if ((((count & 3) + 1) & 2) == 2) In.Skip();
            x += count;
        } else {  // literal bytes, padded to a word
            const std::uint8_t count = clamp(b);
            if (!In.Read(p, count)) throw Error("the file ends inside a run of its rows");
            if (count % 2 == 1) In.Skip();
            x += count;
            p += count;
        }
    }
}

void ReadIndexRows(Cursor& In, IndexRows& Rows, std::uint16_t BitCount)
{
    const std::ptrdiff_t stored = (std::ptrdiff_t{Rows.Width} * BitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stored));
    for (std::int32_t y = Rows.Height - 1; y >= 0; --y) {
        if (!In.Read(row.data(), row.size())) throw Error("the file ends before its last row");
        std::uint8_t* out = Rows.Row(y);
        for (std::int32_t x = 0; x < Rows.Width; ++x)
            out[x] = BitCount == 8 ? row[x] : x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    }
}

bool IsGreyRamp(const ColourTable& Table)
{
    for (std::size_t i = 0; i < 256; ++i)
        if (Table.Entries[i] != i * 0x010101u) return false;
    return true;
}

bool AllGrey(const ColourTable& Table)
{
    return std::all_of(Table.Entries.begin(), Table.Entries.end(),
                       [](std::uint32_t C) { return (C & 0xFF) == (C >> 8 & 0xFF) && (C & 0xFF) == (C >> 16); });
}

// Indices through the colours into grey or RGB rows, top row first.
Page PageOfIndices(IndexRows& Rows, const ColourTable& Table, const BmpInfo& Info, const PictureOptions& Options)
{
    const bool grey = AllGrey(Table);
    auto pixels = AllocatePixels(Rows.Width, Rows.Height, grey ? PixelFormat::Grey8 : PixelFormat::RGB24, Options);
    for (std::int32_t y = 0; y < Rows.Height; ++y) {
        // Qt's reader fills rows bottom-up and turns a top-down picture afterwards.
        const std::uint8_t* in = Rows.Row(Info.Height < 0 ? Rows.Height - 1 - y : y);
        std::uint8_t* out = pixels->Row(y);
        for (std::int32_t x = 0; x < Rows.Width; ++x) {
            const std::uint32_t c = Table.Entries[in[x]];
            if (grey) {
                out[x] = static_cast<std::uint8_t>(c);
            } else {
                out[3 * x] = static_cast<std::uint8_t>(c >> 16);
                out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(c);
            }
        }
    }
    return PageOf(std::move(pixels), 1, ResolutionOf(Info));
}

// A channel of a packed pixel as Qt's reader scales it: the mask's top 8 bits at most,
// multiplied up towards 256.
struct Channel {
    std::uint32_t Mask = 0;
    std::int32_t Shift = 0;
    std::uint32_t Scale = 0;

    explicit Channel(std::uint32_t M) : Mask(M)
    {
        while (M >= 0x100 || (M != 0 && (M & 1) == 0)) {
            ++Shift;
            M >>= 1;
        }
        Scale = 256 / (M + 1);
    }
    std::uint8_t Of(std::uint32_t Pixel) const { return static_cast<std::uint8_t>(((Pixel & Mask) >> Shift) * Scale); }
};

std::array<std::uint32_t, 3> MasksOf(Cursor& In, const BmpInfo& Info)
{
    if (Info.Compression != BitFields) {
        if (Info.BitCount == 16) return {0x7C00, 0x03E0, 0x001F};
        return {0xFF0000, 0xFF00, 0xFF};
    }
    if (Info.InfoSize >= MaskedInfoSize) return Info.Masks;
    std::array<std::uint8_t, 12> masks{};
    if (!In.Read(masks.data(), masks.size())) throw Error("the file ends before its colour masks");
    return {Le32(masks, 0), Le32(masks, 4), Le32(masks, 8)};
}

Page DecodePacked(Bytes File, std::size_t RowsAt, const BmpInfo& Info, const std::array<std::uint32_t, 3>& Masks,
                  const PictureOptions& Options)
{
    auto pixels = AllocatePixels(Info.Width, RowsOf(Info), PixelFormat::RGB24, Options);
    const Channel red(Masks[0]), green(Masks[1]), blue(Masks[2]);
    const std::ptrdiff_t stride = StoredStride(Info);
    const std::int32_t bytesPerPixel = Info.BitCount / 8;
    for (std::int32_t stored = 0; stored < pixels->Height; ++stored) {
        const std::uint8_t* in = File.data() + RowsAt + stored * stride;
        std::uint8_t* out = pixels->Row(Info.Height > 0 ? pixels->Height - 1 - stored : stored);
        for (std::int32_t x = 0; x < pixels->Width; ++x, in += bytesPerPixel) {
            std::uint32_t c = in[0] | in[1] << 8;
            if (bytesPerPixel > 2) c |= in[2] << 16;
            if (bytesPerPixel > 3) c |= std::uint32_t{in[3]} << 24;
            out[3 * x] = red.Of(c);
            out[3 * x + 1] = green.Of(c);
            out[3 * x + 2] = blue.Of(c);
        }
    }
    return PageOf(std::move(pixels), 1, ResolutionOf(Info));
}

std::uint8_t QtGrey(std::uint32_t C)
{
    return static_cast<std::uint8_t>(((C >> 16 & 0xFF) * 11 + (C >> 8 & 0xFF) * 16 + (C & 0xFF) * 5) / 32);
}

// Every layout but the plain 1-bit one, as Qt's reader takes it.
Page DecodeLikeQt(std::shared_ptr<const HeldBytes> File, const BmpInfo& Info, const PictureOptions& Options)
{
    const Bytes bytes(File->Bytes);
    RequireKnownLayout(Info);
    // The stored size first, so that a page too large is named before a short file is.
    RequirePageSize(Info.Width, RowsOf(Info), Info.BitCount, Options);
    if (bytes.size() <= Info.HeadersEnd) throw Error("the file ends after its headers");

    // The colours or masks follow the info header of the size it gives.
    Cursor in(bytes, FileHeaderSize + Info.InfoSize);
    ColourTable table;
    std::array<std::uint32_t, 3> masks{};
    if (Info.BitCount <= 8)
        table = ReadColourTable(in, Info);
    else
        masks = MasksOf(in, Info);
    // The rows lie at the file's offset when that is further on than the colours.
    const std::size_t rowsAt = Info.OffBits >= 0 && static_cast<std::size_t>(Info.OffBits) > in.At()
                                   ? static_cast<std::size_t>(Info.OffBits)
                                   : in.At();
    const bool runLength = Info.Compression == Rle4 || Info.Compression == Rle8;
    if (!runLength) RequireRowsInFile(bytes, Info, rowsAt);

    if (Info.BitCount == 1) {
        const std::uint32_t first = table.Entries[0], second = table.Entries[1];
        // Qt's reader swaps the colours of a darker first entry, and the window takes the
        // bars' bit from what it then holds.
        const bool swapped = table.Count == 2 && QtGrey(first) < QtGrey(second);
        const std::uint8_t barBit = swapped ? (first == Black ? 0 : 1) : BlackIndex(first, second);
        return ViewOfRows(std::move(File), Info, rowsAt, PixelFormat::Mono1, barBit, Options);
    }
    if (Info.BitCount == 24 || (Info.BitCount == 32 && Info.Compression == PlainRgb))
        return ViewOfRows(std::move(File), Info, rowsAt, Info.BitCount == 24 ? PixelFormat::BGR24 : PixelFormat::BGRA32,
                          1, Options);
    if (Info.BitCount > 8) return DecodePacked(bytes, rowsAt, Info, masks, Options);
    if (Info.BitCount == 8 && !runLength && IsGreyRamp(table))
        return ViewOfRows(std::move(File), Info, rowsAt, PixelFormat::Grey8, 1, Options);

    MemoryReservation indexReservation;
    IndexRows indices = NewIndexRows(Info, Options, indexReservation);
    Cursor rowBytes(bytes, rowsAt);
    if (runLength)
        DecodeRunLengths(rowBytes, indices, Info.Compression == Rle4);
    else
        ReadIndexRows(rowBytes, indices, Info.BitCount);
    return PageOfIndices(indices, table, Info, Options);
}

} // namespace

Page DecodeBmp(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
{
    const Bytes bytes(File->Bytes);
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') throw Error("it is not a BMP picture");
    const BmpInfo info = ReadHeaders(bytes);
    if (IsPlainMonochrome(info)) return DecodePlainMonochrome(std::move(File), info, Options);
    return DecodeLikeQt(std::move(File), info, Options);
}

} // namespace quintrel::pictures
