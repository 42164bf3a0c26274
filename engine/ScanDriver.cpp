#include "ScanDriver.h"

#include "SymbologyDecoder.h"
#include "TickCount.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quintrel {
namespace {

std::unique_ptr<TDIB> LoadPicture(ScanHost& Host)
{
    auto Image = std::make_unique<TDIB>();
    std::vector<std::uint8_t> Storage;
    MemoryStream Stream(Host.WritePictureAsBmp(Storage));
    Image->LoadFromStream(Stream);
    return Image;
}

// Strict: rectangles that only touch do not overlap, and an empty one overlaps nothing.
bool Overlap(const TRect& A, const TRect& B)
{
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// The window's list of codes: appended in the order found, never merged.
class FoundCodeListCollector final : public CodeCollector {
public:
    FoundCodeListCollector(FoundCodeList& Codes, std::int32_t MaxCodes, FoundCodeObserver& Observer)
        : codes_(Codes),
          // Settings outside the window's ranges still never overfill the list.
          maxCodes_(std::min(MaxCodes, FoundCodeList::Capacity)), observer_(Observer)
    {
    }

    bool Full() const override { return codes_.Count >= maxCodes_; }

    bool Blocks(const TRect& Candidate) const override
    {
        return std::any_of(codes_.Items.begin(), codes_.Items.begin() + codes_.Count,
                           [&](const FoundCode& Code) { return Overlap(Candidate, Code.Area); });
    }

    void Record(const DecodedCode& Code, const TRect& Area, const CodeBand& Band) override
    {
        observer_.CodeRecorded(Band, Area, Code);
        FoundCode& Entry = codes_.Items[static_cast<std::size_t>(codes_.Count)];
        Entry.Area = Area;
        Entry.Data = Code.Data.substr(0, FoundCode::MaxDataLength);
        Entry.CheckValid = Code.CheckValid;
        ++codes_.Count;
    }

private:
    FoundCodeList& codes_;
    const std::int32_t maxCodes_;
    FoundCodeObserver& observer_;
};

// What a window shows of each code as it is found: the button goes grey, the marks appear.
class HostObserver final : public FoundCodeObserver {
public:
    explicit HostObserver(ScanHost& Host) : host_(Host) {}

    void CodeRecorded(const CodeBand& Band, const TRect& Area, const DecodedCode& Code) override
    {
        host_.DisableRead();
        host_.DrawCodeOverlay(Band.FirstRow, Band.LastRow, Area, Code.Data);
    }

private:
    ScanHost& host_;
};

} // namespace

void WindowSweep(const BitRows& Rows, std::uint8_t BarBit, const ScanSettings& Settings, FoundCodeList& Codes,
                 FoundCodeObserver& Observer)
{
    MonoBandSource Source(Rows, BarBit);
    WindowDecoder Decoder(Settings);
    FoundCodeListCollector Collector(Codes, Settings.MaxCodes, Observer);
    SweepPicture(Source, Settings.HeadSize, Settings.MovingStep, Decoder, Collector);
}

void ScanRead(ScanHost& Host)
{
    const std::uint32_t StartTicks = Host.TickCount();
    Host.ClearResults();
    std::unique_ptr<TDIB> Image = LoadPicture(Host);
    const ScanSettings Settings = Host.ReadSettings();
    // Every member has its initializer: the 57 KB of the list need no zero fill first.
    const auto Codes = std::make_unique_for_overwrite<FoundCodeList>();

    // The bar colour's bit is the picture's, the same for every band.
    HostObserver Observer(Host);
    WindowSweep(Image->Rows(), Image->BlackIndex() == 1 ? 1 : 0, Settings, *Codes, Observer);

    Image.reset();
    const std::uint32_t ElapsedMs = ElapsedMilliseconds(StartTicks, Host.TickCount());
    Host.ReportResults(*Codes, ElapsedMs);
}

} // namespace quintrel
