#pragma once

#include "ScanTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quintrel {

// All a read needs of the window that started it. The window, the command-line
// reader and the tests implement it, so a whole read runs without any window.
class ScanHost {
public:
    virtual ~ScanHost() = default;

    virtual std::uint32_t TickCount() = 0;
    virtual void ClearResults() = 0;
    // The displayed picture as BMP file bytes (file header first): written into Storage,
    // or bytes the host already holds, which stay in place until the picture is loaded.
    virtual std::span<const std::uint8_t> WritePictureAsBmp(std::vector<std::uint8_t>& Storage) = 0;
    virtual ScanSettings ReadSettings() = 0;
    virtual void DisableRead() = 0;
    virtual void DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                                 const std::string& Data) = 0;
    virtual void ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs) = 0;
};

} // namespace quintrel
