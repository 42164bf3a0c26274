#include "JpegDecoder.h"

#include "quintrel/Error.h"

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace quintrel::pictures {
namespace {

// Past this many scans a progressive file is no picture but a way to spend minutes on
// one: encoders write about ten, and each scan costs a pass over the whole page.
constexpr int MaxScans = 500;

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the decoder with the message kept here. A warning of damaged data ends the
// read the same way, at once: libjpeg would make up the rest of the picture.
struct JpegErrors {
    jpeg_error_mgr Manager{};
    jpeg_progress_mgr Progress{};
    std::jmp_buf Jump{};
    char Message[JMSG_LENGTH_MAX] = {};
    std::chrono::steady_clock::time_point Deadline;
    bool OutOfTime = false;
};

[[noreturn]] void Stop(j_common_ptr Info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(Info->err)->Jump, 1);
}

[[noreturn]] void OnFatal(j_common_ptr Info)
{
    Info->err->format_message(Info, reinterpret_cast<JpegErrors*>(Info->err)->Message);
    Stop(Info);
}

// Warnings about what lies around the picture's data, which libjpeg passes over.
bool LeavesThePixelsWhole(int Code)
{
    return Code == JWRN_JFIF_MAJOR || Code == JWRN_ADOBE_XFORM || Code == JWRN_EXTRANEOUS_DATA ||
           Code == JWRN_BOGUS_ICC;
}

void OnMessage(j_common_ptr Info, int Level)
{
    if (Level < 0 && !LeavesThePixelsWhole(Info->err->msg_code)) OnFatal(Info);
}

// Called between rows, and between the rows of each scan of a progressive file.
void OnProgress(j_common_ptr Info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(Info->err);
    if (std::chrono::steady_clock::now() >= errors->Deadline) {
        errors->OutOfTime = true;
        Stop(Info);
    }
    if (reinterpret_cast<j_decompress_ptr>(Info)->input_scan_number <= MaxScans) return;
    std::snprintf(errors->Message, JMSG_LENGTH_MAX, "it has more than %d scans", MaxScans);
    Stop(Info);
}

class JpegReader {
public:
    JpegReader(std::span<const std::uint8_t> File, const PictureOptions& Options) : options_(Options)
    {
        errors_.Deadline = Options.Deadline;
        info_.err = jpeg_std_error(&errors_.Manager);
        errors_.Manager.error_exit = OnFatal;
        errors_.Manager.emit_message = OnMessage;
        errors_.Progress.progress_monitor = OnProgress;
        jpeg_create_decompress(&info_);
        info_.progress = &errors_.Progress;
        jpeg_mem_src(&info_, File.data(), static_cast<unsigned long>(File.size()));
    }
    ~JpegReader() { jpeg_destroy_decompress(&info_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct& Info() { return info_; }
    std::jmp_buf& Jump() { return errors_.Jump; }
    [[noreturn]] void Fail() const
    {
        if (errors_.OutOfTime) RequireTimeLeft(options_);
        throw Error(std::string("the JPEG picture cannot be decoded: ") + errors_.Message);
    }

private:
    const PictureOptions& options_;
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

// What libjpeg holds besides the rows while it decodes a file of several scans (a
// progressive one, or one whose components come one at a time): every block's 64
// coefficients of 2 bytes, blocks rounded up to whole units of the scan. Known from the
// header; a sequential file of one scan needs only a few rows.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& Info)
{
    if (!Info.progressive_mode && Info.comps_in_scan >= Info.num_components) return 0;
    const auto roundUp = [](std::uint64_t Value, std::uint64_t Step) { return (Value + Step - 1) / Step * Step; };
    std::uint64_t blocks = 0;
    for (int c = 0; c < Info.num_components; ++c) {
        const jpeg_component_info& component = Info.comp_info[c];
        blocks += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
                  roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor));
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}

// libjpeg's tables and rows, beside what the page and the coefficients take.
constexpr std::uint64_t DecoderOverhead = std::uint64_t{64} << 20;

} // namespace

Page DecodeJpeg(std::span<const std::uint8_t> File, const PictureOptions& Options)
{
    JpegReader reader(File, Options);
    jpeg_decompress_struct& info = reader.Info();
    if (!ReadHeader(reader, Options.MaxPageBytes + DecoderOverhead)) reader.Fail();
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = IsCmyk(info.jpeg_color_space);
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    const PixelFormat format = grey ? PixelFormat::Grey8 : PixelFormat::RGB24;
    // The coefficients count with the page, in its limit and its reservation.
    RequirePageSize(info.image_width, info.image_height, BitsPerPixel(format), Options);
    const std::uint64_t coefficients = CoefficientBytes(info);
    info.mem->max_memory_to_use = static_cast<long>(coefficients + DecoderOverhead);
    auto pixels = AllocatePixels(info.image_width, info.image_height, format, Options, coefficients);
    if (!StartDecompress(reader)) reader.Fail();

    // CMYK rows go through a row of four samples a pixel.
    std::vector<std::uint8_t> cmykRow(cmyk ? static_cast<std::size_t>(pixels->Width) * 4 : 0);
    for (std::int32_t y = 0; y < pixels->Height; ++y) {
        if (!ReadRow(reader, cmyk ? cmykRow.data() : pixels->Row(y))) reader.Fail();
        if (cmyk) CmykRowToRgb(cmykRow.data(), pixels->Row(y), pixels->Width);
    }
    return PageOf(std::move(pixels), 1, ResolutionOf(info));
}

} // namespace quintrel::pictures
