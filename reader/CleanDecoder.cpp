#include "CleanDecoder.h"

#include "engine/Code39FullAscii.h"
#include "engine/Classification.h"
#include "engine/Code39.h"
#include "engine/ElementClass.h"
#include "engine/Patterns.h"
#include "engine/PharmaCode.h"
#include "engine/Pzn.h"
#include "engine/SymbologyDecoder.h"
#include "engine/WidthEstimation.h"

#include <algorithm>
#include <cstdlib>

namespace quintrel {
namespace {

// A quiet zone must be this many narrow widths wide, as the symbologies ask of a printer;
// a scan may lose a pixel of it to the blur at each of its edges.
constexpr std::int64_t QuietZoneNarrowWidths = 10;
constexpr std::int64_t QuietZoneBlurPixels = 2;

bool IsBar(std::uint8_t Class) { return Class % 2 == 0; }

// The bars a layout describes, for the lengths asked of them.
BarcodeType BarsOf(const SymbologyLayout& Layout)
{
    return &Layout == &I2of5Layout ? BarcodeType::I2of5 : BarcodeType::Code39;
}

// Whether a code of Layout with its guards and a number of characters within the
// lengths asked for has exactly Inner elements.
bool FillsWithCharacters(std::int32_t Inner, const SymbologyLayout& Layout, const ReaderOptions& Options)
{
    const std::int32_t characterElements = Layout.CharWidth + Layout.CharGap;
    const std::int32_t dataElements = Inner - Layout.StartElements - Layout.CharGap - Layout.StopElements;
    const std::int32_t length = dataElements / characterElements;
    // Interleaved 2 of 5 holds its digits in pairs.
    const bool wholePairs = Layout.CharGap != 0 || length % 2 == 0;
    return dataElements >= 0 && dataElements % characterElements == 0 && wholePairs && length >= Options.LeastLength(BarsOf(Layout)) &&
           length <= Options.MaxLen;
}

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
    if (!FillsWithCharacters(Closing - Opening - 1, Layout, Options) ||
        PatternValue(Band.Classes, frame.Stop, Layout.StopElements) != Layout.StopValue)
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
        return (std::abs(std::int64_t{Band.Runs[static_cast<std::size_t>(Element)]}) + QuietZoneBlurPixels) *
                   narrowCount >= QuietZoneNarrowWidths * narrowSum;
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

// A quiet zone is ten narrow widths or more, a code's widest element three: a space is
// taken for a quiet zone beside the elements that follow it (Direction +1) or come before
// it (-1) when it is more than three and a third times as wide as each of the next few of
// them. Scale-free, so that what else lies on the band's line does not decide it.
constexpr std::int64_t QuietZoneRatioTenths = 33;
constexpr std::int32_t ElementsBesideQuietZone = 4;

bool LooksLikeQuietZone(const BandElements& Band, std::int32_t Element, std::int32_t Direction)
{
    const auto count = static_cast<std::int32_t>(Band.Runs.size());
    const std::int64_t width = -std::int64_t{Band.Runs[static_cast<std::size_t>(Element)]};
    if (width <= 0) return false;
    for (std::int32_t k = 1; k <= ElementsBesideQuietZone; ++k) {
        const std::int32_t next = Element + k * Direction;
        if (next < 0 || next >= count) return false;
        if (10 * width < QuietZoneRatioTenths * std::abs(std::int64_t{Band.Runs[static_cast<std::size_t>(next)]}))
            return false;
    }
    return true;
}

// The first space after the quiet zone Opening that looks like a quiet zone closing a
// code, far enough on for a code to lie between: a code whose wide elements the band took
// for separators lies whole between the two.
std::optional<std::int32_t> QuietZoneAfter(const BandElements& Band, std::int32_t Opening)
{
    constexpr std::int32_t FewestElements = 10;
    for (std::int32_t i = Opening + FewestElements - 1; i < static_cast<std::int32_t>(Band.Runs.size()); ++i)
        if (LooksLikeQuietZone(Band, i, -1)) return i;
    return std::nullopt;
}

} // namespace

bool AsksCode39Bars(BarcodeTypes Types)
{
    return Types.Contains(BarcodeType::Code39) || Types.Contains(BarcodeType::Pharma) ||
           Types.Contains(BarcodeType::Code39Ascii) || Types.Contains(BarcodeType::Pzn);
}

std::optional<DecodedCode> ReadCode39Text(DecodedCode Code, BarcodeTypes Types)
{
    const std::string& printed = Code.Raw;
    const std::optional<std::int32_t> code32 = Code32Number(printed);
    std::optional<std::string> pzn = PznDigits(printed);
    // A check character of value 39 to 42 is a $ / + or % with nothing after it: the text
    // without it is tried when it holds.
    std::optional<std::string> ascii = DecodeFullAscii(printed);
    if (!ascii && Code.CheckValid) ascii = DecodeFullAscii(std::string_view(printed).substr(0, printed.size() - 1));
    if (code32) Code.Readings.push_back({"code32", Code32Form(*code32)});
    if (pzn) Code.Readings.push_back({"pzn", *pzn});
    if (ascii) Code.Readings.push_back({"ascii", *ascii});

    if (code32 && Types.NamesReading(BarcodeType::Pharma)) {
        Code.Data = std::to_string(*code32);
        Code.CheckValid = true;
        Code.Type = BarcodeType::Pharma;
        Code.Code32 = Code32Form(*code32);
        return Code;
    }
    if (pzn && Types.NamesReading(BarcodeType::Pzn)) {
        Code.Data = std::move(*pzn);
        Code.CheckValid = true;
        Code.Type = BarcodeType::Pzn;
        return Code;
    }
    if (ascii && Types.NamesReading(BarcodeType::Code39Ascii)) {
        Code.Data = std::move(*ascii);
        Code.Type = BarcodeType::Code39Ascii;
        return Code;
    }
    if (Types.Contains(BarcodeType::Code39)) return Code;
    return std::nullopt;
}

void CleanDecoder::Segments(const BandElements& Band, std::vector<CandidateSegment>& Out) const
{
    CandidateDecoder::Segments(Band, Out);
    // Both lists run left to right: a stretch that is also a segment between separators
    // is met in step, and the two are merged, each segment before a stretch it shares
    // its opening with.
    const auto betweenSeparators = static_cast<std::ptrdiff_t>(Out.size());
    std::ptrdiff_t segment = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(Band.Runs.size()); ++i) {
        if (!LooksLikeQuietZone(Band, i, +1)) continue;
        const std::optional<std::int32_t> end = QuietZoneAfter(Band, i);
        if (!end) break;
        while (segment < betweenSeparators && Out[static_cast<std::size_t>(segment)].Opening < i) ++segment;
        bool known = false;
        for (std::ptrdiff_t k = segment; k < betweenSeparators && Out[static_cast<std::size_t>(k)].Opening == i; ++k)
            known = known || Out[static_cast<std::size_t>(k)].Closing == *end;
        if (!known) Out.push_back({i, *end});
    }
    std::inplace_merge(Out.begin(), Out.begin() + betweenSeparators, Out.end(),
                       [](const CandidateSegment& A, const CandidateSegment& B) { return A.Opening < B.Opening; });
    AddUnitSegments(Band, Out);
}

void CleanDecoder::AddUnitSegments(const BandElements& Band, std::vector<CandidateSegment>& Out) const
{
    unitCodes_.clear();
    if (units_.empty()) return;
    const LineElements line = LineElements::FromRuns(Band.Runs);
    const auto known = static_cast<std::ptrdiff_t>(Out.size());
    for (std::size_t first = 1; first < line.Size(); ++first) {
        if (!line.IsBar(first)) continue;
        for (const SymbologyUnit* unit : units_) {
            std::optional<LineCode> code = unit->ReadLine(line, first, unit->Lengths(options_));
            if (!code || code->Last + 1 >= line.Size()) continue;
            const CandidateSegment segment{static_cast<std::int32_t>(first - 1), static_cast<std::int32_t>(code->Last + 1)};
            unitCodes_.push_back({unit, segment.Opening, segment.Closing, std::move(*code)});
            const auto same = [&](const CandidateSegment& Known) {
                return Known.Opening == segment.Opening && Known.Closing == segment.Closing;
            };
            if (std::none_of(Out.begin(), Out.begin() + known, same)) Out.push_back(segment);
        }
    }
    // Found left to right, as the others are.
    std::inplace_merge(Out.begin(), Out.begin() + known, Out.end(),
                       [](const CandidateSegment& A, const CandidateSegment& B) { return A.Opening < B.Opening; });
}

std::optional<DecodedCode> CleanDecoder::DecodeUnits(const BandElements& Band, std::int32_t Opening,
                                                     std::int32_t Closing) const
{
    for (const SymbologyUnit* unit : units_) {
        // A unit that read no code from the segment's first bar on the band reads none on
        // the segment, which holds the same elements up to its end.
        const auto read = std::ranges::find_if(
            unitCodes_, [&](const UnitCode& Read) { return Read.Unit == unit && Read.Opening == Opening; });
        if (read == unitCodes_.end() || read->Closing < Closing) continue;
        std::optional<LineCode> code = read->Code;
        // The band's code ran on past the segment's end (an add-on after the gap): the
        // segment alone may hold the code without it.
        if (read->Closing > Closing) {
            const LineElements line =
                LineElements::FromRuns(RunList(Band.Runs.begin() + Opening, Band.Runs.begin() + Closing + 1));
            code = unit->ReadLine(line, 1, unit->Lengths(options_));
            if (!code || code->Last + 2 != line.Size()) continue;
        }
        if (std::optional<LineCode> asked = unit->AsAsked(*code, options_.Types))
            return DecodedOf(*asked, Band.Offsets[static_cast<std::size_t>(Opening + 1)],
                             Band.Offsets[static_cast<std::size_t>(Closing)]);
    }
    return std::nullopt;
}

CandidateOutcome CleanDecoder::Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                                      std::int32_t)
{
    // A unit's code fills the segment, held by its mandatory check or, in Codabar, by its
    // start and stop and its even widths: it is not part of another symbology's.
    if (std::optional<DecodedCode> code = DecodeUnits(Band, Opening, Closing)) return *code;
    CandidateOutcome outcome = DecodeClasses(Band, Opening, Closing);
    if (std::holds_alternative<DecodedCode>(outcome)) return outcome;
    const std::int32_t inner = Closing - Opening - 1;
    // Widths of its own are worth estimating only for a stretch of as many elements as a code asked for has.
    const bool fits = (options_.Types.Contains(BarcodeType::I2of5) && FillsWithCharacters(inner, I2of5Layout, options_)) ||
                      (AsksCode39Bars(options_.Types) && FillsWithCharacters(inner, Code39Layout, options_));
    if (!fits || !LooksLikeQuietZone(Band, Opening, +1) || !LooksLikeQuietZone(Band, Closing, -1)) return outcome;
    const auto first = Band.Runs.begin() + Opening;
    const std::int32_t threshold = EstimateWideThreshold(&*(first + 1), inner);
    segment_.Runs.assign(first, Band.Runs.begin() + Closing + 1);
    ClassifyElements(segment_.Runs.data(), inner + 2, segment_.Classes, threshold, segment_.Offsets);
    for (std::int32_t& offset : segment_.Offsets) offset += Band.Offsets[static_cast<std::size_t>(Opening)];
    return DecodeClasses(segment_, 0, inner + 1);
}

CandidateOutcome CleanDecoder::DecodeClasses(const BandElements& Band, std::int32_t Opening, std::int32_t Closing) const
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
