#pragma once

#include "engine/Sweep.h"
#include "quintrel/ReaderOptions.h"

namespace quintrel {

// Decodes a segment for every type of a set from one band's elements: the code must
// fill the segment, its start pattern right after the opening quiet zone and its stop
// pattern right before the closing one, both quiet zones at least ten narrow widths wide.
// A Code 39 symbol gets the first of its readings (pharma, pzn, code39-ascii, code39)
// that fits it and is in the set; one that fits none of them is dropped.
class CleanDecoder final : public CandidateDecoder {
public:
    explicit CleanDecoder(const ReaderOptions& Options) : options_(Options) {}

    CandidateOutcome Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                            std::int32_t ImageWidth) override;

private:
    ReaderOptions options_;
};

// The reading of a Code 39 text that a set of types gives, or nothing when the set has
// no reading that fits it.
std::optional<DecodedCode> ReadCode39Text(DecodedCode Code, BarcodeTypes Types);

} // namespace quintrel
