/*
 * Checks a page's size against the read's limits and memory cap, reserves pixel memory from the
 * budget before allocating it, and wraps the filled buffer as a Page. Each AllocatePixels first
 * calls RequirePageSize, then RequirePageBytes with any DecoderBytes added, and reserves only
 * after both pass. PageOf builds a Page whose view points into the buffer and which keeps the
 * buffer alive. The Dpi helpers turn metric resolutions into whole dots per inch, or 0.
 */
#include "PageMemory.h"

#include "quintrel/Error.h"
#include "quintrel/Limits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quintrel::pictures {

std::string Mebibytes(std::uint64_t Bytes)
{
    // Rounds up to whole mebibytes: 1 byte gives "1 MiB", 1048577 bytes give "2 MiB", and 0 gives
    // "0 MiB".
    return std::to_string((Bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

void RequirePageBytes(std::int64_t Width, std::int64_t Height, std::uint64_t Bytes, const PictureOptions& Options)
{
    RequireReadableSize(Width, Height);
    if (Bytes > Options.MaxPageBytes)
        throw Error("the picture is " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels, " +
                    Mebibytes(Bytes) + " decoded; at most " + Mebibytes(Options.MaxPageBytes) + " are held for a page");
}

void RequirePageSize(std::int64_t Width, std::int64_t Height, std::int64_t BitsPerPixel, const PictureOptions& Options)
{
    // Sizes past the limits are refused by name before their product could overflow.
    const std::int64_t width = std::clamp<std::int64_t>(Width, 0, MaxReadColumns + 1);
    // Negative sizes become 0, so the product below is never negative before the unsigned cast.
    // The message still names the caller's own Width and Height.
    const std::int64_t height = std::clamp<std::int64_t>(Height, 0, MaxReadRows + 1);
    // Each row is rounded up to whole bytes: 10 pixels at 1 bit take 2 bytes a row.
    RequirePageBytes(Width, Height, static_cast<std::uint64_t>((width * BitsPerPixel + 7) / 8 * height), Options);
}

void RequireTimeLeft(const PictureOptions& Options)
{
    if (std::chrono::steady_clock::now() < Options.Deadline) return;
    // A whole number of seconds reads "30 s" for 30000 ms; 1500 ms stays "1500 ms".
    const std::int64_t ms = Options.TimeLimit.count();
    throw Error("the read was stopped at the file's time limit of " +
                (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
}

std::shared_ptr<PixelBuffer> AllocatePixels(std::int64_t Width, std::int64_t Height, PixelFormat Format,
                                            std::int64_t BytesPerRow, const PictureOptions& Options,
                                            std::uint64_t DecoderBytes)
{
    RequirePageSize(Width, Height, BitsPerPixel(Format), Options);
    const auto size = static_cast<std::uint64_t>(BytesPerRow) * static_cast<std::uint64_t>(Height);
    // Checked again on the real row width, which may exceed the format's, plus what the decoder
    // holds.
    RequirePageBytes(Width, Height, size + DecoderBytes, Options);
    auto pixels = std::make_shared<PixelBuffer>();
    // The bytes are reserved before they are allocated, so a refused reservation allocates
    // nothing.
    pixels->Reservation = ReserveMemory(Options.Budget, size + DecoderBytes);
    // Not zeroed: the decoder writes every byte, and a page that fails part way has touched
    // only what it wrote, not all the gigabyte its header announced.
    pixels->Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    pixels->Width = static_cast<std::int32_t>(Width);
    pixels->Height = static_cast<std::int32_t>(Height);
    pixels->Stride = static_cast<std::ptrdiff_t>(BytesPerRow);
    pixels->Format = Format;
    return pixels;
}

std::shared_ptr<PixelBuffer> AllocatePixels(std::int64_t Width, std::int64_t Height, PixelFormat Format,
                                            const PictureOptions& Options, std::uint64_t DecoderBytes)
{
    // Refuses an oversized width before Width * BitsPerPixel is computed, so that product cannot
    // overflow.
    RequirePageSize(Width, Height, BitsPerPixel(Format), Options);
    return AllocatePixels(Width, Height, Format, (Width * BitsPerPixel(Format) + 7) / 8, Options, DecoderBytes);
}

Page PageOf(std::shared_ptr<PixelBuffer> Pixels, std::int32_t Number, std::int32_t Resolution, std::uint8_t BarBit)
{
    // The view points into the buffer's bytes. The Page keeps Pixels, so those bytes live as long
    // as the page.
    const ImageView view(Pixels->Bytes.get(), Pixels->Width, Pixels->Height, Pixels->Stride, Pixels->Format, BarBit);
    return Page(view, Number, Resolution, std::move(Pixels));
}

std::int32_t DpiOf(double PerInch)
{
    // Catches NaN and anything below 1, as well as values too large for int32.
    if (!(PerInch >= 1) || PerInch > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(std::nearbyint(PerInch));
}

// For example, 11811 per metre gives 299.9994 per inch, which rounds to 300.
std::int32_t DpiFromPerMetre(double PerMetre) { return DpiOf(PerMetre * 0.0254); }

std::int32_t DpiFromPerCentimetre(double PerCentimetre) { return DpiOf(PerCentimetre * 2.54); }

} // namespace quintrel::pictures

namespace quintrel {

// Here rather than with PictureFile: the decoder modules make pages too.
Page::Page(ImageView View, std::int32_t Number, std::int32_t Resolution, std::shared_ptr<const void> Pixels)
    : pixels_(std::move(Pixels)), view_(View), number_(Number), resolution_(Resolution)
{
}

} // namespace quintrel
