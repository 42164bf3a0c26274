#pragma once

#include "quintrel/ImageView.h"
#include "quintrel/MemoryBudget.h"
#include "quintrel/Pictures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quintrel::pictures {

// Refuses, with a message naming the size, a page past the read's limits or one whose
// decoded pixels would take more than Options.MaxPageBytes. Called before anything of
// that size is allocated.
void RequirePageSize(std::int64_t Width, std::int64_t Height, std::int64_t BitsPerPixel, const PictureOptions& Options);
// The same for a page whose decoding needs Bytes.
void RequirePageBytes(std::int64_t Width, std::int64_t Height, std::uint64_t Bytes, const PictureOptions& Options);

// Bytes in whole mebibytes, rounded up, for messages: "3 MiB".
std::string Mebibytes(std::uint64_t Bytes);

// Throws quintrel::Error naming the time limit once Options.Deadline has passed.
void RequireTimeLeft(const PictureOptions& Options);

// Decoded rows, top row first and Stride bytes apart, with their bytes reserved from the
// budget for as long as they live. They are not zeroed: the decoder writes every byte.
struct PixelBuffer {
    MemoryReservation Reservation;
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t Stride = 0;
    PixelFormat Format = PixelFormat::Grey8;

    std::uint8_t* Row(std::int32_t Y) { return Bytes.get() + Y * Stride; }
};

// Checks the size, reserves, then allocates: rows of exactly the pixels' bytes.
// DecoderBytes, what the decoder's library holds while it decodes, counts in the page's
// limit and is reserved with the pixels, in one reservation that waits for room.
std::shared_ptr<PixelBuffer> AllocatePixels(std::int64_t Width, std::int64_t Height, PixelFormat Format,
                                            const PictureOptions& Options, std::uint64_t DecoderBytes = 0);
// Rows of BytesPerRow each, for decoders whose libraries ask for wider rows than the
// page keeps (a colour page read as 32-bit pixels).
std::shared_ptr<PixelBuffer> AllocatePixels(std::int64_t Width, std::int64_t Height, PixelFormat Format,
                                            std::int64_t BytesPerRow, const PictureOptions& Options,
                                            std::uint64_t DecoderBytes = 0);

Page PageOf(std::shared_ptr<PixelBuffer> Pixels, std::int32_t Number, std::int32_t Resolution,
            std::uint8_t BarBit = 1);

// A whole file held in memory, its bytes reserved while anything views them: read into
// Storage, or lent by a caller who keeps them alive and unchanged for as long.
struct HeldBytes {
    HeldBytes() = default;
    // Bytes may view Storage: a copy would view the original's.
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    MemoryReservation Reservation;
    std::vector<std::uint8_t> Storage;
    std::span<const std::uint8_t> Bytes;
};

// Dots per inch from a count per metre or per centimetre; 0 for nothing sensible.
std::int32_t DpiFromPerMetre(double PerMetre);
std::int32_t DpiFromPerCentimetre(double PerCentimetre);
std::int32_t DpiOf(double PerInch);

} // namespace quintrel::pictures
