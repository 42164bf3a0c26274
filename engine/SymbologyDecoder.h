#pragma once

#include "Sweep.h"

#include <cstdint>
#include <string>
#include <variant>

namespace quintrel {

// How a symbology's characters and guard patterns lie among the elements.
struct SymbologyLayout {
    std::int32_t CharWidth;
    std::int32_t CharGap;
    std::int32_t StartValue;
    std::int32_t StartElements;
    std::int32_t StopValue;
    std::int32_t StopElements;
};

inline constexpr SymbologyLayout I2of5Layout{5, 0, 0, 4, 4, 3};
inline constexpr SymbologyLayout Code39Layout{9, 1, 148, 9, 148, 9};

// Where a candidate's guard patterns were found.
struct CodeFrame {
    std::int32_t DataStart = 0;  // first element after the start pattern and its gap
    std::int32_t Stop = 0;       // first element of the stop pattern
    std::int32_t Left = 0;       // first column of the start pattern
    std::int32_t Right = 0;      // first column after the stop pattern
};

// The column where element Index begins; a code whose stop pattern ends on the band's
// last element reaches the picture's right edge.
std::int32_t ElementColumn(const BandElements& Band, std::int32_t Index, std::int32_t ImageWidth);

// The first start pattern from Pos on that leaves room for MinLen characters, and the
// longest run of MinLen to MaxLen characters after it that ends on a stop pattern at or
// before SegmentEnd.
std::variant<CodeFrame, CandidateFailure> FindFrame(const BandElements& Band, std::int32_t Pos,
                                                    std::int32_t SegmentEnd, const SymbologyLayout& Layout,
                                                    std::int32_t MinLen, std::int32_t MaxLen,
                                                    std::int32_t ImageWidth);

// The digits between the frame's guards, bars and spaces decoded apart and interleaved,
// with their check.
CandidateOutcome DecodeI2of5(const BandElements& Band, const CodeFrame& Frame);
// The Code 39 characters between the frame's start and stop characters, with the mod-43 check.
CandidateOutcome DecodeCode39(const BandElements& Band, const CodeFrame& Frame);
// The window's reading of a Code 39 text as a PharmaCode number: the number in decimal
// ("-1" for a text with a character outside the alphabet) and its check digit.
DecodedCode ToPharmaCode(DecodedCode Code);

// The read the window makes: one symbology, the first start pattern of each segment.
class WindowDecoder final : public CandidateDecoder {
public:
    explicit WindowDecoder(const ScanSettings& Settings) : settings_(Settings) {}

    CandidateOutcome Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                            std::int32_t ImageWidth) override;

private:
    ScanSettings settings_;
};

} // namespace quintrel
