#pragma once

#include "engine/Sweep.h"
#include "quintrel/ReaderOptions.h"

namespace quintrel {

// Decodes a segment for every type of a set from one band's elements: the code must
// fill the segment, its start pattern right after the opening quiet zone and its stop
// pattern right before the closing one, both quiet zones at least ten narrow widths wide.
// Beside the segments between separators, every stretch between two spaces that look like
// quiet zones is a candidate, classified against its own widths when the band's classes
// do not read it: the band's one estimate is made over everything on its line, and print
// of other widths beside a code can pull it off the code's, or cut the code at its wide
// elements.
// A Code 39 symbol is read by ReadCode39Text.
class CleanDecoder final : public CandidateDecoder {
public:
    explicit CleanDecoder(const ReaderOptions& Options) : options_(Options) {}

    // The separators' segments, and every stretch from a space that looks like a quiet
    // zone to the next that does.
    void Segments(const BandElements& Band, std::vector<CandidateSegment>& Out) const override;
    CandidateOutcome Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                            std::int32_t ImageWidth) override;

private:
    CandidateOutcome DecodeClasses(const BandElements& Band, std::int32_t Opening, std::int32_t Closing) const;

    ReaderOptions options_;
    BandElements segment_;  // a segment classified on its own, kept for its capacity
};

// Whether the set asks for any reading of Code 39 bars: code39, pharma, code39-ascii or pzn.
bool AsksCode39Bars(BarcodeTypes Types);

// A Code 39 symbol as a set of types reports it: code39, its text as printed, with every
// reading that fits it beside (code32, pzn, ascii); or, when the set names pharma, pzn or
// code39-ascii, the first of them that fits it, as its type and text. Nothing when the
// set has no type that fits it: a symbol is never reported as a type it is not.
std::optional<DecodedCode> ReadCode39Text(DecodedCode Code, BarcodeTypes Types);

} // namespace quintrel
