// The whole headless read over any BMP bytes, with settings from the input's first bytes.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "engine/BmpRead.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace quintrel;
using quintrel::fuzz::Require;

namespace {

// The loader reads bytes missing at the end of a short file as zeros; so do we.
std::int32_t Le32At(std::span<const std::uint8_t> Bytes, std::size_t At)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && At + i < Bytes.size(); ++i) value |= std::uint32_t{Bytes[At + i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

// What every read must give, whatever the picture: codes within the picture and the
// settings, each with the band that found it.
void CheckResult(const ReadResult& Result, const ScanSettings& Settings, std::span<const std::uint8_t> Bmp)
{
    const std::int32_t width = Le32At(Bmp, 18);
    const std::int32_t height = Le32At(Bmp, 22);
    const FoundCodeList& codes = Result.Codes;
    Require(codes.Count >= 0 && codes.Count <= Settings.MaxCodes, "no more codes than asked for");
    Require(Result.Bands.size() == static_cast<std::size_t>(codes.Count), "one band per code");
    for (std::int32_t i = 0; i < codes.Count; ++i) {
        const FoundCode& code = codes.Items[static_cast<std::size_t>(i)];
        const TRect& area = code.Area;
        Require(!code.Data.empty() && code.Data.size() <= FoundCode::MaxDataLength, "a code has 1..255 characters");
        Require(0 <= area.Left && area.Left < area.Right && area.Right <= width, "a code's columns lie in the picture");
        Require(0 <= area.Top && area.Top <= area.Bottom && area.Bottom <= height, "a code's rows lie in the picture");
        const CodeBand& band = Result.Bands[static_cast<std::size_t>(i)];
        Require(band.LastRow - band.FirstRow == 2 * Settings.HeadSize && band.FirstRow >= 0 && band.LastRow < height,
                "a code's band is a band of the picture");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < fuzz::SettingsBytes) return 0;
    const std::span<const std::uint8_t> input(Data, Size);
    const ScanSettings settings = fuzz::SettingsFrom(input.first<fuzz::SettingsBytes>());
    const std::span<const std::uint8_t> bmp = input.subspan(fuzz::SettingsBytes);
    if (fuzz::AnnouncesHugeFile(bmp)) return 0;
    ReadResult result;
    try {
        result = ReadBmpBytes(bmp, settings);
    } catch (const Exception&) {
        return 0;  // a picture the read refuses, with its message
    }
    CheckResult(result, settings, bmp);
    return 0;
}
