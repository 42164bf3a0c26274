/*
 * Decodes one candidate segment of a band in the symbology that the read's settings name.
 * WindowDecoder::Decode skips a leading quiet zone, then FindFrame locates the start and stop
 * patterns and maps their elements to columns through the band's offsets. The elements between the
 * guards go to DecodeI2of5 or DecodeCode39. A PharmaCode read is a Code 39 decode whose text
 * ToPharmaCode turns into a number. Failures come back as a CandidateFailure inside the outcome,
 * not as exceptions.
 */
#include "SymbologyDecoder.h"

#include "Code39.h"
#include "ElementClass.h"
#include "Interleaved2of5.h"
#include "Patterns.h"
#include "PharmaCode.h"

#include <algorithm>

namespace quintrel {
namespace {

// A quiet zone before the code is skipped; a bar may itself begin the start pattern.
std::int32_t SearchStart(const BandElements& Band, std::int32_t Separator)
{
    return Band.Classes[static_cast<std::size_t>(Separator)] == ecExtraWideSpace ? Separator + 1 : Separator;
}

// The base-32 digits of a PharmaCode text. A standard Code 32 symbol holds exactly six
// digits; any other text carries one leading character before them.
std::string PharmaDigits(const std::string& Text)
{
    const bool StandardCode32 = Text.size() == 6 && std::all_of(Text.begin(), Text.end(), [](char Character) {
                                    return PharmaAlphabet.find(Character) != std::string_view::npos;
                                });
    // The min keeps substr in range, so an empty text stays empty instead of throwing.
    return StandardCode32 ? Text : Text.substr(std::min<std::size_t>(1, Text.size()));
}

} // namespace

std::int32_t ElementColumn(const BandElements& Band, std::int32_t Index, std::int32_t ImageWidth)
{
    // An index past the last offset maps to ImageWidth. This happens when Stop + StopElements runs
    // past the band's elements.
    return static_cast<std::size_t>(Index) < Band.Offsets.size() ? Band.Offsets[static_cast<std::size_t>(Index)]
                                                                  : ImageWidth;
}

std::variant<CodeFrame, CandidateFailure> FindFrame(const BandElements& Band, std::int32_t Pos,
                                                    std::int32_t SegmentEnd, const SymbologyLayout& Layout,
                                                    std::int32_t MinLen, std::int32_t MaxLen,
                                                    std::int32_t ImageWidth)
{
    CodeFrame Frame;
    // DataStart goes in as Pos and comes back as the first element after the start pattern and its
    // gap.
    Frame.DataStart = Pos;
    if (!FindStartPattern(Band.Classes, Frame.DataStart, SegmentEnd, Layout.CharWidth, Layout.CharGap, MinLen,
                          Layout.StartValue, Layout.StartElements))
        return CandidateFailure::StartNotFound;
    // Stepping back over the start pattern and its gap reaches the pattern's first element: 4
    // elements back for I2of5, 9 + 1 = 10 for Code 39.
    Frame.Left = Band.Offsets[static_cast<std::size_t>(Frame.DataStart - Layout.StartElements - Layout.CharGap)];
    // Stop starts at the segment's end; FindStopPattern moves it to the first element of the stop
    // pattern it accepts.
    Frame.Stop = SegmentEnd;
    if (!FindStopPattern(Band.Classes, Frame.DataStart, Frame.Stop, Layout.CharWidth, Layout.CharGap, MinLen, MaxLen,
                         Layout.StopValue, Layout.StopElements))
        return CandidateFailure::StopNotFound;
    // Right is the column of the element just past the stop pattern: 3 elements after Stop for
    // I2of5, 9 for Code 39.
    Frame.Right = ElementColumn(Band, Frame.Stop + Layout.StopElements, ImageWidth);
    return Frame;
}

CandidateOutcome DecodeI2of5(const BandElements& Band, const CodeFrame& Frame)
{
    ElementSequence Bars;
    ElementSequence Spaces;
    SplitBarsAndSpaces(Band.Classes, Frame.DataStart, Frame.Stop, Bars, Spaces);
    std::string BarDigits;
    std::string SpaceDigits;
    if (!DecodePatterns(Bars, I2of5Layout.CharWidth, I2of5Table, BarDigits) ||
        !DecodePatterns(Spaces, I2of5Layout.CharWidth, I2of5Table, SpaceDigits))
        return CandidateFailure::BadCharacter;
    // Bars and spaces carry alternate digits, so unequal digit counts mean the two streams fell
    // out of step.
    if (BarDigits.size() != SpaceDigits.size()) return CandidateFailure::SynchronizationError;

    std::string Digits = InterleaveDigits(BarDigits, static_cast<std::int32_t>(BarDigits.size()), SpaceDigits);
    const bool CheckValid = I2of5CheckValid(Digits);
    // The digits fill both Data and Raw, and Code32 stays empty.
    return DecodedCode{Frame.Left, Frame.Right, Digits, CheckValid, BarcodeType::I2of5, {}, Digits};
}

CandidateOutcome DecodeCode39(const BandElements& Band, const CodeFrame& Frame)
{
    std::string Text;
    if (!DecodePatterns(ExtractCode39Elements(Band.Classes, Frame.DataStart, Frame.Stop), Code39Layout.CharWidth,
                        Code39Table, Text))
        return CandidateFailure::BadCharacter;
    const bool CheckValid = Code39CheckValid(Text);
    return DecodedCode{Frame.Left, Frame.Right, Text, CheckValid, BarcodeType::Code39, {}, Text};
}

DecodedCode ToPharmaCode(DecodedCode Code)
{
    // A text with a character outside the alphabet gives -1. That still becomes the data "-1", and
    // the && skips the check function, so CheckValid is false.
    const std::int32_t Number = PharmaTextToNumber(PharmaDigits(Code.Data));
    Code.Data = std::to_string(Number);
    Code.CheckValid = Number != -1 && PharmaNumberCheckValid(Number);
    Code.Type = BarcodeType::Pharma;
    Code.Code32 = Code32Form(Number);
    return Code;
}

CandidateOutcome WindowDecoder::Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                                       std::int32_t ImageWidth)
{
    // Every symbology other than I2of5, PharmaCode included, uses the Code 39 layout, because a
    // PharmaCode symbol is read as Code 39.
    const SymbologyLayout& Layout = settings_.Symbology == syI2of5 ? I2of5Layout : Code39Layout;
    // The empty DecodedCode is not a failure; SweepBand drops it because its text is empty.
    if (settings_.Symbology != syI2of5 && settings_.Symbology != syCode39 && settings_.Symbology != syPharmaCode)
        return DecodedCode{};  // no symbology: nothing decodes
    const auto Frame = FindFrame(Band, SearchStart(Band, Opening), Closing, Layout, settings_.MinLen,
                                 settings_.MaxLen, ImageWidth);
    // A failure from the frame search is passed on unchanged.
    if (const auto* Failure = std::get_if<CandidateFailure>(&Frame)) return *Failure;
    const CodeFrame& Found = std::get<CodeFrame>(Frame);
    if (settings_.Symbology == syI2of5) return DecodeI2of5(Band, Found);
    CandidateOutcome Code = DecodeCode39(Band, Found);
    // Only a successful Code 39 decode is converted; a failure passes through as it is.
    if (settings_.Symbology == syPharmaCode)
        if (auto* Decoded = std::get_if<DecodedCode>(&Code)) return ToPharmaCode(std::move(*Decoded));
    return Code;
}

} // namespace quintrel
