#include "CleanDecoder.h"

#include "engine/Code39FullAscii.h"
#include "engine/Code39.h"
#include "engine/ElementClass.h"
#include "engine/Patterns.h"
#include "engine/PharmaCode.h"
#include "engine/Pzn.h"
#include "engine/SymbologyDecoder.h"

#include <algorithm>
#include <cstdlib>

namespace quintrel {
namespace {

// A quiet zone must be this many narrow widths wide, as the symbologies ask of a printer.
constexpr std::int64_t QuietZoneNarrowWidths = 10;

bool IsBar(std::uint8_t Class) { return Class % 2 == 0; }

// The frame of a code that fills the segment from Opening to Closing, or why there is none.
std::variant<CodeFrame, CandidateFailure> SegmentFrame(const BandElements& Band, std::int32_t Opening,
                                                       std::int32_t Closing, const SymbologyLayout& Layout,
                                                       const ReaderOptions& Options)
{
    const std::int32_t start = Opening + 1;
    if (!IsBar(Band.Classes[static_cast<std::size_t>(start)]) ||
        PatternValue(Band.Classes, start, Layout.StartElements) != Layout.StartValue)
        return CandidateFailure::StartNotFound;
    CodeFrame frame;
    frame.DataStart = start + Layout.StartElements + Layout.CharGap;
    frame.Stop = Closing - Layout.StopElements;
    const std::int32_t characterElements = Layout.CharWidth + Layout.CharGap;
    const std::int32_t dataElements = frame.Stop - frame.DataStart;
    const std::int32_t length = dataElements / characterElements;
    // Interleaved 2 of 5 holds its digits in pairs.
    const bool wholePairs = Layout.CharGap != 0 || length % 2 == 0;
    if (dataElements < 0 || dataElements % characterElements != 0 || !wholePairs || length < Options.MinLen ||
        length > Options.MaxLen || PatternValue(Band.Classes, frame.Stop, Layout.StopElements) != Layout.StopValue)
        return CandidateFailure::StopNotFound;
    frame.Left = Band.Offsets[static_cast<std::size_t>(start)];
    frame.Right = Band.Offsets[static_cast<std::size_t>(Closing)];
    return frame;
}

// Whether both quiet zones are at least ten of the code's narrow widths wide.
bool QuietZonesHold(const BandElements& Band, std::int32_t Opening, std::int32_t Closing)
{
    std::int64_t narrowSum = 0;
    std::int64_t narrowCount = 0;
    for (std::int32_t i = Opening + 1; i < Closing; ++i)
        if (Band.Classes[static_cast<std::size_t>(i)] >= ecNarrowBar) {
            narrowSum += std::abs(Band.Runs[static_cast<std::size_t>(i)]);
            ++narrowCount;
        }
    const auto wideEnough = [&](std::int32_t Element) {
        return std::abs(std::int64_t{Band.Runs[static_cast<std::size_t>(Element)]}) * narrowCount >=
               QuietZoneNarrowWidths * narrowSum;
    };
    return narrowCount > 0 && wideEnough(Opening) && wideEnough(Closing);
}

// A Code 32 symbol: six digits of the base-32 alphabet for a number of at most nine
// digits whose ninth digit checks the others.
std::optional<std::int32_t> Code32Number(const std::string& Text)
{
    if (Text.size() != 6 || !std::all_of(Text.begin(), Text.end(), [](char Character) {
            return PharmaAlphabet.find(Character) != std::string_view::npos;
        }))
        return std::nullopt;
    const std::int32_t number = PharmaTextToNumber(Text);
    if (number < 0 || number > 999'999'999 || !PharmaNumberCheckValid(number)) return std::nullopt;
    return number;
}

using DecodeCharacters = CandidateOutcome (*)(const BandElements&, const CodeFrame&);

// The code of one symbology that fills the segment and has its quiet zones.
CandidateOutcome DecodeFilledSegment(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                                     const SymbologyLayout& Layout, DecodeCharacters Characters,
                                     const ReaderOptions& Options)
{
    const auto frame = SegmentFrame(Band, Opening, Closing, Layout, Options);
    if (const auto* failure = std::get_if<CandidateFailure>(&frame)) return *failure;
    CandidateOutcome outcome = Characters(Band, std::get<CodeFrame>(frame));
    if (std::holds_alternative<DecodedCode>(outcome) && !QuietZonesHold(Band, Opening, Closing))
        return CandidateFailure::StartNotFound;
    return outcome;
}

bool AsksCode39Bars(BarcodeTypes Types)
{
    return Types.Contains(BarcodeType::Code39) || Types.Contains(BarcodeType::Pharma) ||
           Types.Contains(BarcodeType::Code39Ascii) || Types.Contains(BarcodeType::Pzn);
}

} // namespace

std::optional<DecodedCode> ReadCode39Text(DecodedCode Code, BarcodeTypes Types)
{
    // Asked for alone, pharma keeps the window's reading of any Code 39 text.
    if (Types == BarcodeTypes(BarcodeType::Pharma)) return ToPharmaCode(std::move(Code));
    if (Types.Contains(BarcodeType::Pharma))
        if (const std::optional<std::int32_t> number = Code32Number(Code.Data)) {
            Code.Data = std::to_string(*number);
            Code.CheckValid = true;
            Code.Type = BarcodeType::Pharma;
            Code.Code32 = Code32Form(*number);
            return Code;
        }
    if (Types.Contains(BarcodeType::Pzn))
        if (std::optional<std::string> digits = PznDigits(Code.Data)) {
            Code.Data = std::move(*digits);
            Code.CheckValid = true;
            Code.Type = BarcodeType::Pzn;
            return Code;
        }
    if (Types.Contains(BarcodeType::Code39Ascii)) {
        // A check character that holds is not part of the text; its values 39 to 42 are $ / + %.
        const bool checked = Code39CheckValid(Code.Data);
        const std::string_view text = checked ? std::string_view(Code.Data).substr(0, Code.Data.size() - 1) : Code.Data;
        if (std::optional<std::string> decoded = DecodeFullAscii(text)) {
            Code.Data = std::move(*decoded);
            Code.CheckValid = checked;
            Code.Type = BarcodeType::Code39Ascii;
            return Code;
        }
    }
    if (Types.Contains(BarcodeType::Code39)) return Code;
    return std::nullopt;
}

CandidateOutcome CleanDecoder::Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                                      std::int32_t)
{
    // A code needs its quiet zone on both sides: a segment bounded by a blob holds none.
    if (Band.Classes[static_cast<std::size_t>(Opening)] != ecExtraWideSpace ||
        Band.Classes[static_cast<std::size_t>(Closing)] != ecExtraWideSpace)
        return CandidateFailure::StartNotFound;
    CandidateOutcome outcome = CandidateFailure::StartNotFound;
    if (options_.Types.Contains(BarcodeType::I2of5)) {
        outcome = DecodeFilledSegment(Band, Opening, Closing, I2of5Layout, DecodeI2of5, options_);
        if (std::holds_alternative<DecodedCode>(outcome)) return outcome;
    }
    if (!AsksCode39Bars(options_.Types)) return outcome;
    outcome = DecodeFilledSegment(Band, Opening, Closing, Code39Layout, DecodeCode39, options_);
    auto* code = std::get_if<DecodedCode>(&outcome);
    if (code == nullptr) return outcome;
    if (std::optional<DecodedCode> reading = ReadCode39Text(std::move(*code), options_.Types)) return *reading;
    return CandidateFailure::BadCharacter;
}

} // namespace quintrel
