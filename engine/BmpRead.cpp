#include "BmpRead.h"

#include "ScanDriver.h"
#include "TickCount.h"

namespace quintrel {
namespace {

// A host with no window: the picture is the given bytes, and what a window would
// draw and report is collected into a ReadResult.
class BmpBytesHost final : public ScanHost {
public:
    BmpBytesHost(std::span<const std::uint8_t> Bmp, const ScanSettings& Settings, ReadResult& Result)
        : bmp_(Bmp), settings_(Settings), result_(Result)
    {
    }

    std::uint32_t TickCount() override { return GetTickCount(); }
    void ClearResults() override {}
    std::span<const std::uint8_t> WritePictureAsBmp(std::vector<std::uint8_t>&) override { return bmp_; }
    ScanSettings ReadSettings() override { return settings_; }
    void DisableRead() override {}

    void DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect&, const std::string&) override
    {
        result_.Bands.push_back({FirstRow, LastRow});
    }

    void ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs) override
    {
        result_.Codes = Codes;
        result_.ElapsedMs = ElapsedMs;
    }

private:
    std::span<const std::uint8_t> bmp_;
    ScanSettings settings_;
    ReadResult& result_;
};

} // namespace

ReadResult ReadBmpBytes(std::span<const std::uint8_t> Bmp, const ScanSettings& Settings)
{
    ReadResult Result;
    BmpBytesHost Host(Bmp, Settings, Result);
    ScanRead(Host);
    return Result;
}

} // namespace quintrel
