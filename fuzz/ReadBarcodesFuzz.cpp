// ReadBarcodes over any view a caller can make and any options: the pixels lie in a buffer
// of exactly the bytes the view claims, so that a read outside the caller's view is an
// AddressSanitizer finding. Views and options that cannot be right must be refused with
// quintrel::Error before a pixel is read; all others must be read.
//
// An input is a header and the pixels (fuzz/make-view-seeds.py writes seeds):
//   0      shape: bits 0-2 the pixel format (6 and 7 are none), 3 null data, 4 the bar
//          bit, 5 rows stored bottom row first (a negative stride), 6 sizes taken whole
//          (huge and negative ones too), 7 a bar bit of 2
//   1-4    width, 5-8 height (int32, little-endian; reduced to a small picture unless
//          taken whole: a field v stands for v - 1, so that 0 and -1 come up too)
//   9-16   stride (int64; taken whole, otherwise byte 9 is the padding after a row, -8..23,
//          so that a stride can be too short)
//   17     barcode types (the first eight's bits), 18 head size, 19 moving step, 20-21 most codes,
//   22     least length, 23 most length: each spans its range and one past either end,
//          with the largest and smallest int32 for the top two byte values
//   24     orientations (bits 0-3), the next four barcode types (bits 4-7, bit 7 with every
//          later type)
//   25     bits 0-1 strict (unset, false, true), bit 2 robust, bits 3-4 binarization
//          (global, adaptive and two values of no method)
//   26-    pixels, repeated over the buffer, which they fill in memory order
#include "FuzzCheck.h"

#include "quintrel/Quintrel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

using namespace quintrel;
using quintrel::fuzz::Require;

namespace {

constexpr std::size_t HeaderBytes = 26;
// Small pictures run the same code as large ones, only faster: as wide as a seed turned
// a quarter is high, and as many pixels as a band sweep of a few dozen bands meets.
constexpr std::int64_t SmallWidth = 320;
constexpr std::int64_t MaxPixels = std::int64_t{1} << 14;
// A valid view claiming more is checked for its refusals only: its pixels are not made.
constexpr std::int64_t MaxBufferBytes = std::int64_t{1} << 16;

template <typename T>
T Field(std::span<const std::uint8_t> Input, std::size_t At)
{
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<std::make_unsigned_t<T>>(value << 8 | Input[At + i]);
    return static_cast<T>(value);
}

struct ViewShape {
    bool NullData = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t Stride = 0;
    PixelFormat Format = PixelFormat::Mono1;
    std::uint8_t BarBit = 0;
};

std::int64_t RowBytesOf(std::int64_t Width, PixelFormat Format) { return (Width * BitsPerPixel(Format) + 7) / 8; }

ViewShape ShapeFrom(std::span<const std::uint8_t> Input)
{
    const std::uint8_t flags = Input[0];
    ViewShape shape;
    shape.Format = static_cast<PixelFormat>(flags & 7);
    shape.NullData = (flags & 8) != 0;
    shape.BarBit = static_cast<std::uint8_t>((flags & 0x80) != 0 ? 2 : (flags >> 4) & 1);
    const bool bottomUp = (flags & 0x20) != 0;
    if ((flags & 0x40) != 0) {
        shape.Width = Field<std::int32_t>(Input, 1);
        shape.Height = Field<std::int32_t>(Input, 5);
        shape.Stride = Field<std::int64_t>(Input, 9);
        return shape;
    }
    shape.Width = static_cast<std::int32_t>(Field<std::uint32_t>(Input, 1) % (SmallWidth + 2)) - 1;
    const std::int64_t tallest = MaxPixels / std::max(shape.Width, 1);
    shape.Height = static_cast<std::int32_t>(Field<std::uint32_t>(Input, 5) % (tallest + 2)) - 1;
    const std::int64_t magnitude = RowBytesOf(std::max(shape.Width, 0), shape.Format) + Input[9] % 32 - 8;
    shape.Stride = bottomUp ? -magnitude : magnitude;
    return shape;
}

// Min - 1 .. Max + 1, and the extremes of int32 for the top two byte values.
std::int32_t SettingFrom(std::uint32_t Value, std::uint32_t Top, const SettingRange& Range)
{
    if (Value == Top) return std::numeric_limits<std::int32_t>::max();
    if (Value == Top - 1) return std::numeric_limits<std::int32_t>::min();
    return Range.Minimum - 1 + static_cast<std::int32_t>(Value % static_cast<std::uint32_t>(Range.Maximum - Range.Minimum + 3));
}

// The window's read takes one of its three types, upright.
bool WindowShaped(const ReaderOptions& Options)
{
    return Options.Types.Single() && *Options.Types.Single() <= BarcodeType::Pharma &&
           Options.Rotate == Orientations::Of(0);
}

ReaderOptions OptionsFrom(std::span<const std::uint8_t> Input)
{
    ReaderOptions options;
    options.Types = BarcodeTypes();
    // Byte 17 holds the first eight types' bits, the high half of byte 24 the next four;
    // the last of those stands for every later type too.
    constexpr std::size_t OwnBits = 12;
    const std::uint16_t typeBits = static_cast<std::uint16_t>(Input[17] | (Input[24] >> 4) << 8);
    for (std::size_t type = 0; type < BarcodeTypeCount; ++type)
        if ((typeBits >> std::min(type, OwnBits - 1) & 1) != 0) options.Types = options.Types | static_cast<BarcodeType>(type);
    options.HeadSize = SettingFrom(Input[18], 0xFF, HeadSizeRange);
    options.MovingStep = SettingFrom(Input[19], 0xFF, MovingStepRange);
    options.MaxCodes = SettingFrom(Field<std::uint16_t>(Input, 20), 0xFFFF, MaxCodesRange);
    options.MinLen = SettingFrom(Input[22], 0xFF, MinLenRange);
    options.MaxLen = SettingFrom(Input[23], 0xFF, MaxLenRange);
    options.Rotate = Orientations();
    for (std::int32_t turn = 0; turn < 4; ++turn)
        if ((Input[24] >> turn & 1) != 0) options.Rotate = options.Rotate | Orientations::Of(90 * turn);
    // The method: bit 2 the robust read; else 2 in bits 0-1 the fast one, 3 the window's
    // whatever the set, 0 and 1 the window's where the set and turns are the window's and
    // the fast one elsewhere.
    const std::uint8_t modes = Input[25];
    const bool windowShaped = WindowShaped(options);
    options.Method = (modes & 4) != 0          ? ReadMethod::Robust
                     : (modes & 3) == 2        ? ReadMethod::Fast
                     : (modes & 3) == 3 || windowShaped ? ReadMethod::Window
                                                        : ReadMethod::Fast;
    options.Binarize = static_cast<Binarization>(modes >> 3 & 3);
    return options;
}

// What the header promises: a view can be right only with pixels, a known format, a size
// of at least one pixel, a bar bit of 0 or 1, a stride no shorter than a row, and a
// size in bytes that a pointer can span.
bool ViewCanBeRight(const ViewShape& Shape)
{
    if (Shape.NullData || BitsPerPixel(Shape.Format) == 0 || Shape.Width < 1 || Shape.Height < 1) return false;
    if (Shape.Format == PixelFormat::Mono1 && Shape.BarBit > 1) return false;
    if (Shape.Stride == std::numeric_limits<std::ptrdiff_t>::min()) return false;
    const auto magnitude = static_cast<unsigned __int128>(Shape.Stride < 0 ? -Shape.Stride : Shape.Stride);
    return magnitude >= static_cast<unsigned __int128>(RowBytesOf(Shape.Width, Shape.Format)) &&
           magnitude * static_cast<unsigned>(Shape.Height) <= std::numeric_limits<std::ptrdiff_t>::max();
}

bool InRange(std::int32_t Value, const SettingRange& Range) { return Value >= Range.Minimum && Value <= Range.Maximum; }

bool OptionsCanBeRight(const ReaderOptions& Options)
{
    return InRange(Options.HeadSize, HeadSizeRange) && InRange(Options.MovingStep, MovingStepRange) &&
           InRange(Options.MaxCodes, MaxCodesRange) && (!Options.MinLen || InRange(*Options.MinLen, MinLenRange)) &&
           InRange(Options.MaxLen, MaxLenRange) && !Options.Types.Empty() && !Options.Rotate.Empty() &&
           (Options.Method != ReadMethod::Window || WindowShaped(Options));
}

bool Readable(const ViewShape& Shape) { return Shape.Width <= MaxReadColumns && Shape.Height <= MaxReadRows; }

// The bytes from the lowest row's first to the highest row's last pixel.
std::int64_t ClaimedBytes(const ViewShape& Shape)
{
    const std::int64_t magnitude = Shape.Stride < 0 ? -Shape.Stride : Shape.Stride;
    return (Shape.Height - 1) * magnitude + RowBytesOf(Shape.Width, Shape.Format);
}

std::vector<std::uint8_t> PixelsOf(std::span<const std::uint8_t> Pixels, std::int64_t Size)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Size));
    for (std::size_t at = 0; !Pixels.empty() && at < buffer.size(); at += Pixels.size())
        std::memcpy(buffer.data() + at, Pixels.data(), std::min(Pixels.size(), buffer.size() - at));
    return buffer;
}

void CheckCode(const Barcode& Code, const ImageView& View, const ReaderOptions& Options)
{
    const Rect& area = Code.Area;
    const bool across = Code.Orientation == 90 || Code.Orientation == 270;
    Require(Options.Types.Contains(Code.Type), "a code is of a type asked for");
    Require(Options.Rotate.Contains(Code.Orientation), "a code is in an orientation asked for");
    Require(!Code.Text.empty(), "a code has a text");
    Require(0 <= area.Left && area.Left <= area.Right && area.Right <= View.Width(), "a code's columns lie in the picture");
    Require(0 <= area.Top && area.Top <= area.Bottom && area.Bottom <= View.Height(), "a code's rows lie in the picture");
    Require(across ? area.Top < area.Bottom : area.Left < area.Right, "a code has a length");
    Require(0 <= Code.BandFirst && Code.BandFirst <= Code.BandLast && Code.BandLast < (across ? View.Width() : View.Height()),
            "a code's band lies in the picture");
    const bool code32 = Code.Code32.size() == 10 && Code.Code32[0] == 'A' &&
                        std::all_of(Code.Code32.begin() + 1, Code.Code32.end(), [](char c) { return c >= '0' && c <= '9'; });
    Require(Code.Code32.empty() || (code32 && Code.Type == BarcodeType::Pharma), "only pharma has a Code 32 form");
    // The window's read keeps its reading of any Code 39 symbol as pharma: -1 for one that
    // is no Code 32. In every other read, only a symbol that is one reads as pharma.
    Require(Code.Type != BarcodeType::Pharma || code32 || Options.Method == ReadMethod::Window,
            "pharma outside the window's read has its Code 32 form");
    Require(!Code.Raw.empty(), "a code has its characters");
    Require(Code.Readings.empty() || Code.Type != BarcodeType::I2of5, "only Code 39 and Code 93 bars have other readings");
}

enum class Outcome { Read, Refusal, Either };

// What a read of a view that can be right must end in. A binarization that names no
// method is not refused today (it thresholds as the global one): either end passes.
Outcome Expected(const ViewShape& Shape, const ReaderOptions& Options)
{
    if (!OptionsCanBeRight(Options) || !Readable(Shape)) return Outcome::Refusal;
    return Options.Binarize <= Binarization::Adaptive ? Outcome::Read : Outcome::Either;
}

void Read(const ImageView& View, const ReaderOptions& Options, Outcome Expect)
{
    std::vector<Barcode> codes;
    try {
        codes = ReadBarcodes(View, Options);
    } catch (const Error& failure) {
        Require(Expect != Outcome::Read, "a view and options that can be right are read");
        Require(*failure.what() != '\0', "a refusal says why");
        return;
    }
    Require(Expect != Outcome::Refusal, "a view or options that cannot be right are refused");
    Require(codes.size() <= static_cast<std::size_t>(Options.MaxCodes), "no more codes than asked for");
    for (const Barcode& code : codes) CheckCode(code, View, Options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < HeaderBytes) return 0;
    const std::span<const std::uint8_t> input(Data, Size);
    const ViewShape shape = ShapeFrom(input);
    const ReaderOptions options = OptionsFrom(input);
    const bool viewRight = ViewCanBeRight(shape);
    const std::int64_t claimed = viewRight ? ClaimedBytes(shape) : 0;
    const Outcome expect = Expected(shape, options);
    // A view too large to make is only given to a read that must refuse it unread; its
    // one byte lies where its first row would start.
    const bool madeWhole = viewRight && std::int64_t{shape.Width} * shape.Height <= MaxPixels && claimed <= MaxBufferBytes;
    if (viewRight && !madeWhole && expect != Outcome::Refusal) return 0;
    std::vector<std::uint8_t> buffer = PixelsOf(input.subspan(HeaderBytes), madeWhole ? claimed : 1);
    const std::ptrdiff_t topRow = madeWhole && shape.Stride < 0 ? (shape.Height - 1) * -shape.Stride : 0;
    const std::uint8_t* top = shape.NullData ? nullptr : buffer.data() + topRow;

    std::optional<ImageView> view;
    try {
        view.emplace(top, shape.Width, shape.Height, shape.Stride, shape.Format, shape.BarBit);
    } catch (const Error& failure) {
        Require(!viewRight, "a view that can be right is made");
        Require(*failure.what() != '\0', "a refused view says why");
        return 0;
    }
    Require(viewRight, "a view that cannot be right is refused");
    Read(*view, options, expect);
    return 0;
}
