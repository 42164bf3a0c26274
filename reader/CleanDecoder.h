#pragma once

#include "engine/Sweep.h"
#include "quintrel/ReaderOptions.h"
#include "symbologies/SymbologyUnit.h"

#include <optional>
#include <vector>

namespace quintrel {

// Decodes a segment for every type of a set from one band's elements: the code must
// fill the segment, its start pattern right after the opening quiet zone and its stop
// pattern right before the closing one, both quiet zones at least ten narrow widths wide.
// Beside the segments between separators, every stretch between two spaces that look like
// quiet zones is a candidate, classified against its own widths when the band's classes
// do not read it: the band's one estimate is made over everything on its line, and print
// of other widths beside a code can pull it off the code's, or cut the code at its wide
// elements.
// A Code 39 symbol is read by ReadCode39Text. The symbology units asked for read their
// codes from their own start guards, along the band's widths.
class CleanDecoder final : public CandidateDecoder {
public:
    explicit CleanDecoder(const ReaderOptions& Options) : options_(Options), units_(UnitsFor(Options.Types)) {}

    // The separators' segments, every stretch from a space that looks like a quiet zone to
    // the next that does, and the stretch of every code a unit reads on the band.
    void Segments(const BandElements& Band, std::vector<CandidateSegment>& Out) const override;
    // Decodes a segment of the band that Segments was last given, as the sweep asks.
    CandidateOutcome Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                            std::int32_t ImageWidth) override;

private:
    CandidateOutcome DecodeClasses(const BandElements& Band, std::int32_t Opening, std::int32_t Closing) const;
    // A unit's code that fills the segment, quiet zone to quiet zone.
    std::optional<DecodedCode> DecodeUnits(const BandElements& Band, std::int32_t Opening, std::int32_t Closing) const;
    // Adds the stretch of every code a unit reads on the band, its quiet zones included: a
    // unit's element widths need not fit the band's classes, whose separators and
    // quiet-zone stretches may cut its codes.
    void AddUnitSegments(const BandElements& Band, std::vector<CandidateSegment>& Out) const;

    // A code a unit read on the band, from the quiet zone before it to the one after it.
    struct UnitCode {
        const SymbologyUnit* Unit;
        std::int32_t Opening;
        std::int32_t Closing;
        LineCode Code;
    };

    ReaderOptions options_;
    std::vector<const SymbologyUnit*> units_;
    BandElements segment_;  // a segment classified on its own, kept for its capacity
    // The codes AddUnitSegments read on the band, kept for DecodeUnits: a unit reads a
    // segment as it read the band from the segment's first bar, so the band's read is
    // handed over rather than made again.
    mutable std::vector<UnitCode> unitCodes_;
};

// Whether the set asks for any reading of Code 39 bars: code39, pharma, code39-ascii or pzn.
bool AsksCode39Bars(BarcodeTypes Types);

// A Code 39 symbol as a set of types reports it: code39, its text as printed, with every
// reading that fits it beside (code32, pzn, ascii); or, when the set names pharma, pzn or
// code39-ascii, the first of them that fits it, as its type and text. Nothing when the
// set has no type that fits it: a symbol is never reported as a type it is not.
std::optional<DecodedCode> ReadCode39Text(DecodedCode Code, BarcodeTypes Types);

} // namespace quintrel
