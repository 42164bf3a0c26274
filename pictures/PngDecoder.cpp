/*
 * Decodes a PNG from memory with libpng's simplified interface into a grey or RGB pixel buffer. It
 * also walks the file's chunks to find the pHYs resolution. PngImage owns the png_image and frees
 * it on every way out, turning libpng's stored message into an Error.
 */
#include "PngDecoder.h"

#include "quintrel/Error.h"

#include <png.h>

#include <string>

namespace quintrel::pictures {
namespace {

// libpng's simplified interface keeps its messages in the image, never on stderr.
class PngImage {
public:
    // The simplified interface requires the version to be set before begin_read is called.
    PngImage() { image_.version = PNG_IMAGE_VERSION; }
    // Frees libpng's internal state even when a read stopped partway.
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image& operator*() { return image_; }
    png_image* operator->() { return &image_; }

    [[noreturn]] void Fail() const { throw Error(std::string("the PNG picture cannot be decoded: ") + image_.message); }

private:
    png_image image_{};
};

std::uint32_t BigEndian32(std::span<const std::uint8_t> Bytes, std::size_t At)
{
    // Only the first byte is widened to 32 bits before its shift by 24; for example the bytes 00
    // 00 0B 13 give 2835.
    return std::uint32_t{Bytes[At]} << 24 | Bytes[At + 1] << 16 | Bytes[At + 2] << 8 | Bytes[At + 3];
}

// The pHYs chunk's horizontal resolution, from the chunks ahead of the first IDAT.
std::int32_t ResolutionOf(std::span<const std::uint8_t> File)
{
    constexpr std::size_t SignatureSize = 8;
    constexpr std::uint8_t PerMetre = 1;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, and the loop stops
    // once fewer than 8 bytes remain.
    for (std::size_t at = SignatureSize; File.size() >= 8 && at <= File.size() - 8;) {
        const std::uint32_t length = BigEndian32(File, at);
        const std::string_view type(reinterpret_cast<const char*>(File.data() + at + 4), 4);
        if (type == "IDAT") break;
        if (type == "pHYs" && length == 9 && File.size() - at - 8 >= 9)
            return File[at + 16] == PerMetre ? DpiFromPerMetre(BigEndian32(File, at + 8)) : 0;
        // Checks that the data and the CRC fit before moving on, by subtraction, so a huge length
        // cannot wrap the offset.
        if (length > File.size() - at - 8 || File.size() - at - 8 - length < 4) break;
        at += 8 + std::size_t{length} + 4;
    }
    return 0;
}

} // namespace

Page DecodePng(std::span<const std::uint8_t> File, const PictureOptions& Options)
{
    PngImage image;
    if (!png_image_begin_read_from_memory(&*image, File.data(), File.size())) image.Fail();
    const bool colour = (image->format & PNG_FORMAT_FLAG_COLOR) != 0;
    const PixelFormat format = colour ? PixelFormat::RGB24 : PixelFormat::Grey8;
    auto pixels = AllocatePixels(image->width, image->height, format, Options);
    // The format is changed only after the buffer is sized for 1 or 3 bytes a pixel, and leaving
    // out the alpha flag makes libpng blend transparency onto the background.
    image->format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    // Transparent parts of a scan are paper.
    const png_color white{255, 255, 255};
    // The buffer's own stride is passed, so rows padded past width times channels are written
    // correctly.
    if (!png_image_finish_read(&*image, &white, pixels->Bytes.get(), static_cast<png_int_32>(pixels->Stride), nullptr))
        image.Fail();
    return PageOf(std::move(pixels), 1, ResolutionOf(File));
}

} // namespace quintrel::pictures
