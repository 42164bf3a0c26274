#include "JpegDecoder.h"

#include "quintrel/Error.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace quintrel::pictures {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the decoder with the message kept here. Of the warnings only a file that ends
// early counts, since libjpeg would make up the rest of the picture; others are dropped.
struct JpegErrors {
    jpeg_error_mgr Manager{};
    std::jmp_buf Jump{};
    char Message[JMSG_LENGTH_MAX] = {};
    bool EndedEarly = false;
};

[[noreturn]] void OnFatal(j_common_ptr Info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(Info->err);
    Info->err->format_message(Info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

void OnMessage(j_common_ptr Info, int Level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(Info->err);
    if (Level >= 0 || Info->err->msg_code != JWRN_JPEG_EOF || errors->EndedEarly) return;
    errors->EndedEarly = true;
    Info->err->format_message(Info, errors->Message);
}

class JpegReader {
public:
    explicit JpegReader(std::span<const std::uint8_t> File)
    {
        info_.err = jpeg_std_error(&errors_.Manager);
        errors_.Manager.error_exit = OnFatal;
        errors_.Manager.emit_message = OnMessage;
        jpeg_create_decompress(&info_);
        jpeg_mem_src(&info_, File.data(), static_cast<unsigned long>(File.size()));
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct& Info() { return info_; }
    bool EndedEarly() const { return errors_.EndedEarly; }
    std::jmp_buf& Jump() { return errors_.Jump; }
    [[noreturn]] void Fail() const { throw Error(std::string("the JPEG picture cannot be decoded: ") + errors_.Message); }

private:
    JpegErrors errors_;
    jpeg_decompress_struct info_{};
};

// These run libjpeg between setjmp and a possible longjmp, so they hold nothing that
// needs destroying.
bool ReadHeader(JpegReader& Reader, std::uint64_t MemoryLimit)
{
    if (setjmp(Reader.Jump())) return false;
    Reader.Info().mem->max_memory_to_use = static_cast<long>(MemoryLimit);
    jpeg_read_header(&Reader.Info(), TRUE);
    return true;
}

bool StartDecompress(JpegReader& Reader)
{
    if (setjmp(Reader.Jump())) return false;
    jpeg_start_decompress(&Reader.Info());
    return true;
}

bool ReadRow(JpegReader& Reader, std::uint8_t* Row)
{
    if (setjmp(Reader.Jump())) return false;
    JSAMPROW row = Row;
    jpeg_read_scanlines(&Reader.Info(), &row, 1);
    return true;
}

bool IsCmyk(J_COLOR_SPACE Space) { return Space == JCS_CMYK || Space == JCS_YCCK; }

std::int32_t ResolutionOf(const jpeg_decompress_struct& Info)
{
    if (Info.density_unit == 1) return DpiOf(Info.X_density);
    if (Info.density_unit == 2) return DpiFromPerCentimetre(Info.X_density);
    return 0;
}

// Adobe writes CMYK JPEGs inverted: each sample is 255 minus the ink.
void CmykRowToRgb(const std::uint8_t* Cmyk, std::uint8_t* Rgb, std::int32_t Width)
{
    for (std::int32_t x = 0; x < Width; ++x, Cmyk += 4, Rgb += 3)
        for (int c = 0; c < 3; ++c) Rgb[c] = static_cast<std::uint8_t>((Cmyk[c] * Cmyk[3] + 127) / 255);
}

} // namespace

Page DecodeJpeg(std::span<const std::uint8_t> File, const PictureOptions& Options)
{
    JpegReader reader(File);
    jpeg_decompress_struct& info = reader.Info();
    // Progressive files hold their coefficients whole: twice the page is plenty.
    if (!ReadHeader(reader, 2 * Options.MaxPageBytes + (std::uint64_t{64} << 20))) reader.Fail();
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = IsCmyk(info.jpeg_color_space);
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    auto pixels = AllocatePixels(info.image_width, info.image_height, grey ? PixelFormat::Grey8 : PixelFormat::RGB24,
                                 Options);
    if (!StartDecompress(reader)) reader.Fail();

    // CMYK rows go through a row of four samples a pixel.
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(pixels->Width) * 4 : 0);
    for (std::int32_t y = 0; y < pixels->Height; ++y) {
        if (!ReadRow(reader, cmyk ? cmykRow.data() : pixels->Row(y))) reader.Fail();
        if (cmyk) CmykRowToRgb(cmykRow.data(), pixels->Row(y), pixels->Width);
    }
    if (reader.EndedEarly()) reader.Fail();
    return PageOf(std::move(pixels), 1, ResolutionOf(info));
}

} // namespace quintrel::pictures
