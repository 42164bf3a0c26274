#pragma once

#include "CandidateFailure.h"
#include "CodeArea.h"
#include "ScanTypes.h"
#include "dibunit/BandCounts.h"
#include "dibunit/BitRows.h"
#include "quintrel/Barcode.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quintrel {

// The elements that bound a candidate segment of a band, both included.
struct CandidateSegment {
    std::int32_t Opening;
    std::int32_t Closing;
};

// One band's elements. The buffers outlive the band only to keep their capacity: every
// band refills them all.
struct BandElements {
    RunList Runs;
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
    std::vector<std::int32_t> Separators;  // every extra-wide element, however many
    std::vector<CandidateSegment> Candidates;
};

// A shorter segment, separators included, cannot hold a code.
inline constexpr std::int32_t MinSegmentElements = 10;

// The rows of the band that decoded a code.
struct CodeBand {
    std::int32_t FirstRow = 0;
    std::int32_t LastRow = 0;

    friend bool operator==(const CodeBand&, const CodeBand&) = default;
};

// A candidate that decoded: its columns, its text and its check.
struct DecodedCode {
    std::int32_t Left = 0;   // first column of the start pattern
    std::int32_t Right = 0;  // first column after the stop pattern
    std::string Data;
    bool CheckValid = false;
    BarcodeType Type = BarcodeType::I2of5;
    std::string Code32;  // the printed form of a pharma number, when it has one
    std::string Raw;     // the characters as the bars encode them, before any reading
    std::vector<Reading> Readings;  // the other readings of a Code 39 symbol's characters
    std::string Hri;                // the human-readable form, where the symbology has one
};

using CandidateOutcome = std::variant<DecodedCode, CandidateFailure>;

// A picture of one bit per pixel as the sweep reads it, row 0 first.
class BandSource {
public:
    virtual ~BandSource() = default;

    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The runs of the band FirstRow..LastRow: each column a bar when its bar count reaches
    // half the band's largest count (a tie going to the even neighbour), a space otherwise.
    virtual void BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs) = 0;
    // How far the bars between Left and Right reach above and below CentreRow.
    virtual VerticalExtent MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const = 0;
};

// The rows of a 1-bit picture as they lie; BarBit is the bit value of the bars' colour.
class MonoBandSource final : public BandSource {
public:
    MonoBandSource(const BitRows& Rows, std::uint8_t BarBit) : rows_(Rows), barBit_(BarBit) {}

    std::int32_t Width() const override { return rows_.Width; }
    std::int32_t Height() const override { return rows_.Height; }
    void BandRuns(std::int32_t FirstRow, std::int32_t LastRow, RunList& Runs) override;
    VerticalExtent MeasureCodeArea(std::int32_t Left, std::int32_t Right, std::int32_t CentreRow) const override;

private:
    BitRows rows_;
    std::uint8_t barBit_;
    BandCounts counts_;  // the column histogram, as bit planes, kept from band to band
};

// The runs of the band FirstRow..LastRow of a 1-bit picture, counted into Counts: each
// column a bar when its bar count reaches half the band's largest count (a tie going
// to the even neighbour), a space otherwise.
void CountBandRuns(const BitRows& Rows, std::uint8_t BarBit, std::int32_t FirstRow, std::int32_t LastRow,
                   BandCounts& Counts, RunList& Runs);

// Turns the segment between two separators into a code, or says why it holds none.
class CandidateDecoder {
public:
    virtual ~CandidateDecoder() = default;

    // The band's candidate segments, left to right: each pair of consecutive separators
    // with ten elements or more between them, both counted.
    virtual void Segments(const BandElements& Band, std::vector<CandidateSegment>& Out) const;

    virtual CandidateOutcome Decode(const BandElements& Band, std::int32_t Opening, std::int32_t Closing,
                                    std::int32_t ImageWidth) = 0;
};

// Keeps the codes a sweep finds: when it is full, which candidates lie on a code already
// found, and what becomes of a new code.
class CodeCollector {
public:
    virtual ~CodeCollector() = default;

    virtual bool Full() const = 0;
    virtual bool Blocks(const TRect& Candidate) const = 0;
    virtual void Record(const DecodedCode& Code, const TRect& Area, const CodeBand& Band) = 0;
};

// The band's elements: runs, classes, column offsets and separators. Returns false when
// the band has too few elements to hold a candidate; its classes are not made then.
bool BuildBandElements(BandSource& Source, std::int32_t FirstRow, std::int32_t LastRow, BandElements& Band);

// Decodes every candidate of the band centred on Centre, from left to right, and hands
// each code to the collector.
void SweepBand(BandSource& Source, std::int32_t Centre, std::int32_t HeadSize, BandElements& Band,
               CandidateDecoder& Decoder, CodeCollector& Codes);

// Moves the band down the picture: centres HeadSize, HeadSize + MovingStep, ... while the
// band's last row stays inside the picture, until the collector is full.
void SweepPicture(BandSource& Source, std::int32_t HeadSize, std::int32_t MovingStep, CandidateDecoder& Decoder,
                  CodeCollector& Codes);

} // namespace quintrel
