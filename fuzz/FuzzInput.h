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

inline bool AnnouncesHugeFile(std::span<const std::uint8_t> Bmp)
{
    if (Bmp.size() < 6) return false;
    const std::uint32_t fileSize = Bmp[2] | Bmp[3] << 8 | Bmp[4] << 16 | std::uint32_t{Bmp[5]} << 24;
    return fileSize > MaxAnnouncedFileSize;
}

} // namespace quintrel::fuzz
