#include "ScanDriver.h"

#include "Classification.h"
#include "Code39.h"
#include "CodeArea.h"
#include "ElementClass.h"
#include "Interleaved2of5.h"
#include "Patterns.h"
#include "PharmaCode.h"
#include "TickCount.h"
#include "WidthEstimation.h"
#include "../dibunit/BandCounts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quintrel {
namespace {

// A shorter segment, separators included, cannot hold a code.
constexpr std::int32_t MinSegmentElements = 10;

constexpr const char* StartNotFound = "Start character not found in scan";
constexpr const char* StopNotFound = "Stop character not found in scan";
constexpr const char* BadCharacter = "Bad character found in scan";
constexpr const char* SynchronizationError = "Character Synchronization Error in scan";

// How a symbology's characters and guard patterns lie among the elements.
struct SymbologyLayout {
    std::int32_t CharWidth;
    std::int32_t CharGap;
    std::int32_t StartValue;
    std::int32_t StartElements;
    std::int32_t StopValue;
    std::int32_t StopElements;
};

constexpr SymbologyLayout I2of5Layout{5, 0, 0, 4, 4, 3};
constexpr SymbologyLayout Code39Layout{9, 1, 148, 9, 148, 9};

// One band's elements. The buffers outlive the band only to keep their capacity:
// every band refills them all.
struct BandElements {
    BandCounts Counts;  // the column histogram, as bit planes
    RunList Runs;
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
    std::vector<std::int32_t> Separators;  // every extra-wide element, however many
};

// Where a candidate's guard patterns were found.
struct CodeFrame {
    std::int32_t DataStart = 0;  // first element after the start pattern and its gap
    std::int32_t Stop = 0;       // first element of the stop pattern
    std::int32_t Left = 0;       // first column of the start pattern
    std::int32_t Right = 0;      // first column after the stop pattern
};

struct DecodedCode {
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::string Data;
    bool CheckValid = false;
};

std::unique_ptr<TDIB> LoadPicture(ScanHost& Host)
{
    auto Image = std::make_unique<TDIB>();
    std::vector<std::uint8_t> Bytes;
    Host.WritePictureAsBmp(Bytes);
    MemoryStream Stream(Bytes);
    Image->LoadFromStream(Stream);
    return Image;
}

// Half the band's largest count, a tie going to the even neighbour.
std::int32_t BarThreshold(std::int32_t MaxCount)
{
    return static_cast<std::int32_t>(std::nearbyint(MaxCount * 0.5));
}

// The column histogram of the band's black pixels, binarized at half its maximum over the
// picture's width and run-length encoded, without a count per column ever being written.
void BuildBandRuns(const TDIB& Image, std::uint8_t BlackBit, std::int32_t FirstRow, std::int32_t LastRow,
                   BandElements& Band)
{
    Band.Counts.Count(Image, BlackBit, FirstRow, LastRow);
    Band.Counts.RunLengthEncode(BarThreshold(Band.Counts.Max()), Band.Runs);
}

void ClassifyBand(BandElements& Band)
{
    const auto RunCount = static_cast<std::int32_t>(Band.Runs.size());
    ClassifyElements(Band.Runs.data(), RunCount, Band.Classes, EstimateWideThreshold(Band.Runs.data(), RunCount),
                     Band.Offsets);
}

// The extra-wide elements: quiet zones and blobs, which bound the candidates.
void CollectSeparators(std::span<const std::uint8_t> Classes, std::vector<std::int32_t>& Separators)
{
    Separators.clear();
    for (std::size_t i = 0; i < Classes.size(); ++i)
        if (Classes[i] < ecWideBar) Separators.push_back(static_cast<std::int32_t>(i));
}

// Strict: rectangles that only touch do not overlap, and an empty one overlaps nothing.
bool Overlap(const TRect& A, const TRect& B)
{
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

bool OverlapsFoundCode(const TRect& Candidate, const FoundCodeList& Codes)
{
    return std::any_of(Codes.Items.begin(), Codes.Items.begin() + Codes.Count,
                       [&](const FoundCode& Code) { return Overlap(Candidate, Code.Area); });
}

// The column where element Index begins; a code whose stop pattern ends on the band's
// last element reaches the picture's right edge.
std::int32_t ElementColumn(std::span<const std::int32_t> Offsets, std::int32_t Index, std::int32_t ImageWidth)
{
    return static_cast<std::size_t>(Index) < Offsets.size() ? Offsets[static_cast<std::size_t>(Index)] : ImageWidth;
}

CodeFrame FindFrame(const BandElements& Band, std::int32_t Pos, std::int32_t SegmentEnd, const SymbologyLayout& Layout,
                    const ScanSettings& Settings, std::int32_t ImageWidth)
{
    CodeFrame Frame;
    Frame.DataStart = Pos;
    if (!FindStartPattern(Band.Classes, Frame.DataStart, SegmentEnd, Layout.CharWidth, Layout.CharGap, Settings.MinLen,
                          Layout.StartValue, Layout.StartElements))
        throw BarCodeException(StartNotFound);
    Frame.Left = Band.Offsets[static_cast<std::size_t>(Frame.DataStart - Layout.StartElements - Layout.CharGap)];
    Frame.Stop = SegmentEnd;
    if (!FindStopPattern(Band.Classes, Frame.DataStart, Frame.Stop, Layout.CharWidth, Layout.CharGap, Settings.MinLen,
                         Settings.MaxLen, Layout.StopValue, Layout.StopElements))
        throw BarCodeException(StopNotFound);
    Frame.Right = ElementColumn(Band.Offsets, Frame.Stop + Layout.StopElements, ImageWidth);
    return Frame;
}

DecodedCode DecodeI2of5(const BandElements& Band, const CodeFrame& Frame)
{
    ElementSequence Bars;
    ElementSequence Spaces;
    SplitBarsAndSpaces(Band.Classes, Frame.DataStart, Frame.Stop, Bars, Spaces);
    std::string BarDigits;
    std::string SpaceDigits;
    if (!DecodePatterns(Bars, I2of5Layout.CharWidth, I2of5Table, BarDigits) ||
        !DecodePatterns(Spaces, I2of5Layout.CharWidth, I2of5Table, SpaceDigits))
        throw BarCodeException(BadCharacter);
    if (BarDigits.size() != SpaceDigits.size()) throw BarCodeException(SynchronizationError);

    std::string Digits = InterleaveDigits(BarDigits, static_cast<std::int32_t>(BarDigits.size()), SpaceDigits);
    const bool CheckValid = I2of5CheckValid(Digits);
    return {Frame.Left, Frame.Right, std::move(Digits), CheckValid};
}

DecodedCode DecodeCode39(const BandElements& Band, const CodeFrame& Frame)
{
    std::string Text;
    if (!DecodePatterns(ExtractCode39Elements(Band.Classes, Frame.DataStart, Frame.Stop), Code39Layout.CharWidth,
                        Code39Table, Text))
        throw BarCodeException(BadCharacter);
    const bool CheckValid = Code39CheckValid(Text);
    return {Frame.Left, Frame.Right, std::move(Text), CheckValid};
}

// The base-32 digits of a PharmaCode text. A standard Code 32 symbol holds exactly six
// digits; any other text carries one leading character before them.
std::string PharmaDigits(const std::string& Text)
{
    const bool StandardCode32 = Text.size() == 6 && std::all_of(Text.begin(), Text.end(), [](char Character) {
                                    return PharmaAlphabet.find(Character) != std::string_view::npos;
                                });
    return StandardCode32 ? Text : Text.substr(std::min<std::size_t>(1, Text.size()));
}

DecodedCode ToPharmaCode(DecodedCode Code)
{
    const std::int32_t Number = PharmaTextToNumber(PharmaDigits(Code.Data));
    Code.Data = std::to_string(Number);
    Code.CheckValid = Number != -1 && PharmaNumberCheckValid(Number);
    return Code;
}

DecodedCode Decode(const BandElements& Band, std::int32_t Pos, std::int32_t SegmentEnd, const ScanSettings& Settings,
                   std::int32_t ImageWidth)
{
    switch (Settings.Symbology) {
    case syI2of5: return DecodeI2of5(Band, FindFrame(Band, Pos, SegmentEnd, I2of5Layout, Settings, ImageWidth));
    case syCode39: return DecodeCode39(Band, FindFrame(Band, Pos, SegmentEnd, Code39Layout, Settings, ImageWidth));
    case syPharmaCode:
        return ToPharmaCode(DecodeCode39(Band, FindFrame(Band, Pos, SegmentEnd, Code39Layout, Settings, ImageWidth)));
    default: return {};  // no symbology: nothing decodes
    }
}

// The candidate's guard: a candidate that does not decode ends here, and only it.
std::optional<DecodedCode> TryDecode(const BandElements& Band, std::int32_t Pos, std::int32_t SegmentEnd,
                                     const ScanSettings& Settings, std::int32_t ImageWidth)
{
    try {
        return Decode(Band, Pos, SegmentEnd, Settings, ImageWidth);
    } catch (const BarCodeException&) {
        return std::nullopt;
    }
}

// A quiet zone before the code is skipped; a bar may itself begin the start pattern.
std::int32_t SearchStart(const BandElements& Band, std::int32_t Separator)
{
    return Band.Classes[static_cast<std::size_t>(Separator)] == ecExtraWideSpace ? Separator + 1 : Separator;
}

class Sweep {
public:
    Sweep(const TDIB& Image, const ScanSettings& Settings, ScanHost& Host, FoundCodeList& Codes)
        : image_(Image), settings_(Settings), host_(Host), codes_(Codes),
          // Settings outside the window's ranges still never overfill the list.
          maxCodes_(std::min(Settings.MaxCodes, FoundCodeList::Capacity)),
          // The bar colour's bit is the picture's, the same for every band.
          blackBit_(Image.BlackIndex() == 1 ? 1 : 0)
    {
    }

    void Run()
    {
        // The window never allows it, but a step that does not move would never end.
        if (settings_.MovingStep < 1) throw Exception("Invalid moving step");
        // 64 bits: the centre may step past the last band without wrapping.
        const std::int64_t End = std::int64_t{image_.Height()} - settings_.HeadSize;
        for (std::int64_t Centre = settings_.HeadSize; Centre < End; Centre += settings_.MovingStep) {
            if (Full()) return;
            ScanBand(static_cast<std::int32_t>(Centre));
        }
    }

private:
    bool Full() const { return codes_.Count >= maxCodes_; }

    void ScanBand(std::int32_t Centre)
    {
        const std::int32_t FirstRow = Centre - settings_.HeadSize;
        const std::int32_t LastRow = Centre + settings_.HeadSize;
        BuildBandRuns(image_, blackBit_, FirstRow, LastRow, band_);
        // Too few elements for a segment: no candidate, so nothing to classify. The bands
        // between lines of print end here.
        if (band_.Runs.size() < static_cast<std::size_t>(MinSegmentElements)) return;
        ClassifyBand(band_);
        CollectSeparators(band_.Classes, band_.Separators);

        const std::vector<std::int32_t>& Separators = band_.Separators;
        for (std::size_t k = 0; k + 1 < Separators.size(); ++k) {
            if (Full()) return;
            const std::int32_t Opening = Separators[k];
            const std::int32_t Closing = Separators[k + 1];
            if (Closing - Opening + 1 < MinSegmentElements) continue;
            const TRect Candidate{band_.Offsets[static_cast<std::size_t>(Opening)], FirstRow,
                                  band_.Offsets[static_cast<std::size_t>(Closing)], LastRow};
            if (OverlapsFoundCode(Candidate, codes_)) continue;

            const std::optional<DecodedCode> Code =
                TryDecode(band_, SearchStart(band_, Opening), Closing, settings_, image_.Width());
            if (Code && !Code->Data.empty()) Record(*Code, Centre, FirstRow, LastRow);
        }
    }

    void Record(const DecodedCode& Code, std::int32_t Centre, std::int32_t FirstRow, std::int32_t LastRow)
    {
        FoundCode& Entry = codes_.Items[static_cast<std::size_t>(codes_.Count)];
        const VerticalExtent Extent = MeasureCodeArea(image_, Code.Left, Code.Right, Centre);
        Entry.Area = {Code.Left, Extent.Top, Code.Right, Extent.Bottom};
        host_.DisableRead();
        host_.DrawCodeOverlay(FirstRow, LastRow, Entry.Area, Code.Data);
        Entry.Data = Code.Data.substr(0, FoundCode::MaxDataLength);
        Entry.CheckValid = Code.CheckValid;
        ++codes_.Count;
    }

    const TDIB& image_;
    const ScanSettings& settings_;
    ScanHost& host_;
    FoundCodeList& codes_;
    const std::int32_t maxCodes_;
    const std::uint8_t blackBit_;
    BandElements band_;
};

} // namespace

void ScanRead(ScanHost& Host)
{
    const std::uint32_t StartTicks = Host.TickCount();
    Host.ClearResults();
    std::unique_ptr<TDIB> Image = LoadPicture(Host);
    const ScanSettings Settings = Host.ReadSettings();
    // Every member has its initializer: the 57 KB of the list need no zero fill first.
    const auto Codes = std::make_unique_for_overwrite<FoundCodeList>();

    Sweep(*Image, Settings, Host, *Codes).Run();

    Image.reset();
    const std::uint32_t ElapsedMs = ElapsedMilliseconds(StartTicks, Host.TickCount());
    Host.ReportResults(*Codes, ElapsedMs);
}

} // namespace quintrel
