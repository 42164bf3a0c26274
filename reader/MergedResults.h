#pragma once

#include "quintrel/Barcode.h"

#include <cstdint>
#include <vector>

namespace quintrel {

// The place a code takes: its area, one row or column at least, so that an area of no
// height still blocks and merges.
Rect PlaceOf(Rect Area);
bool Overlap(const Rect& A, const Rect& B);

// The results of all orientations together: a code found again where it already is,
// by another band or in another orientation, widens its area instead of repeating it.
class MergedResults {
public:
    explicit MergedResults(std::int32_t MaxCodes) : maxCodes_(static_cast<std::size_t>(MaxCodes)) {}

    bool Full() const { return results_.size() >= maxCodes_; }
    // Whether Candidate overlaps a code found.
    bool Blocks(const Rect& Candidate) const;
    // Whether Candidate lies wholly in a code found.
    bool Covers(const Rect& Candidate) const;
    // A code overlapping one found with another text is left out, but for the same code with
    // an add-on, which takes its place.
    void Add(Barcode Result);
    std::vector<Barcode> Take() { return std::move(results_); }

private:
    std::size_t maxCodes_;
    std::vector<Barcode> results_;
};

} // namespace quintrel
