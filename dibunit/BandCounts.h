#pragma once

#include "BitRows.h"
#include "DIB.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quintrel {

// A band's column histogram held as bit planes, 64 columns to a word: plane k holds bit k
// of the count of every column. Counting takes a few word operations per row for 64
// columns instead of several operations per column, and the maximum and the runs of the
// binarized profile come from the planes without a count per column ever being written.
// The results are those of BuildColumnHistogram followed, on the first Width() entries,
// by HistogramMax, Binarize and RunLengthEncode; the checks and messages are theirs too.
class BandCounts {
public:
    // The counts of the rows FirstRow..LastRow whose bit equals BitValue. The planes keep
    // their storage from band to band.
    void Count(const BitRows& Rows, std::uint8_t BitValue, std::int32_t FirstRow, std::int32_t LastRow);

    // The largest count of the first Width() columns.
    std::int32_t Max() const;

    // The runs of the first Width() columns, a column being a bar (1) when its count is at
    // least Threshold and a space (0) otherwise.
    void RunLengthEncode(std::int32_t Threshold, RunList& Runs) const;

private:
    // Words whose lowest bit is the leftmost column.
    std::uint64_t BarsOfWord(std::size_t Word, std::int32_t Threshold) const;
    std::uint64_t CountedColumns(std::size_t Word) const;

    // Word w's planes at w * planeCount_, lowest bit first, each with its columns in the
    // order of the row's bytes in memory.
    std::vector<std::uint64_t> planes_;
    std::int32_t planeCount_ = 0;
    std::int32_t max_ = 0;      // taken while counting, with the planes at hand
    std::int32_t columns_ = 0;  // the picture's width, within the bits a row stores
    std::size_t words_ = 0;
};

} // namespace quintrel
