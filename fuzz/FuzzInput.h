#pragma once

#include "engine/ScanTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quintrel::fuzz {

// The leading bytes of an input that choose a read's settings.
inline constexpr std::size_t SettingsBytes = 7;

// Every byte pattern maps onto the window's ranges, both ends included, so the fuzzer
// reaches every setting a user can choose and none a user cannot.
inline ScanSettings SettingsFrom(std::span<const std::uint8_t, SettingsBytes> Bytes)
{
    ScanSettings settings;
    settings.HeadSize = Bytes[0] % 129;       // 0..128
    settings.MovingStep = 1 + Bytes[1] % 128;  // 1..128
    settings.MaxCodes = 1 + (Bytes[2] | Bytes[3] << 8) % 1023;  // 1..1023
    settings.MinLen = 1 + Bytes[4] % 63;       // 1..63
    settings.MaxLen = 1 + Bytes[5] % 63;       // 1..63
    settings.Symbology = Bytes[6] % 3;
    return settings;
}

// The BMP loader allocates the block its header announces before it reads a byte, so a
// few header bytes could ask for a gigabyte. A larger block runs the same code, only
// more slowly: inputs announcing one are passed over to keep the campaign fast.
inline constexpr std::uint32_t MaxAnnouncedFileSize = 1u << 16;

// A picture of no width may have a million rows in a small block, and its row table,
// built row by row, is what a campaign would spend its time on.
inline constexpr std::int64_t MaxAnnouncedRows = std::int64_t{1} << 16;

inline std::uint32_t Le32At(std::span<const std::uint8_t> Bytes, std::size_t At)
{
    return Bytes[At] | Bytes[At + 1] << 8 | Bytes[At + 2] << 16 | std::uint32_t{Bytes[At + 3]} << 24;
}

inline bool AnnouncesHugeFile(std::span<const std::uint8_t> Bmp)
{
    if (Bmp.size() >= 6 && Le32At(Bmp, 2) > MaxAnnouncedFileSize) return true;
    return Bmp.size() >= 26 && std::int64_t{static_cast<std::int32_t>(Le32At(Bmp, 22))} > MaxAnnouncedRows;
}

} // namespace quintrel::fuzz
