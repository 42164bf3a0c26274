#include "CleanRead.h"

#include "CleanDecoder.h"
#include "MergedResults.h"
#include "Turn.h"

namespace quintrel {
namespace {

// The sweep of one orientation, its places turned back into the picture's.
class TurnedCollector final : public CodeCollector {
public:
    TurnedCollector(MergedResults& Results, const Turn& Orientation) : results_(Results), turn_(Orientation) {}

    bool Full() const override { return results_.Full(); }
    // A segment that reaches past a code found may hold another code beside it: only one
    // wholly inside a code found is passed over.
    bool Blocks(const TRect& Candidate) const override { return results_.Covers(turn_.ToPicture(Candidate)); }

    void Record(const DecodedCode& Code, const TRect& Area, const CodeBand& Band) override
    {
        results_.Add(ResultInPicture(Code, turn_, Area, Band));
    }

private:
    MergedResults& results_;
    const Turn& turn_;
};

} // namespace

std::vector<Barcode> CleanRead(const BitRows& Rows, std::uint8_t BarBit, const ReaderOptions& Options)
{
    MergedResults results(Options.MaxCodes);
    CleanDecoder decoder(Options);
    for (const std::int32_t degrees : {0, 90, 180, 270}) {
        if (!Options.Rotate.Contains(degrees) || results.Full()) continue;
        const Turn turn(degrees, Rows.Width, Rows.Height);
        const std::unique_ptr<BandSource> source = TurnedSource(Rows, BarBit, degrees);
        TurnedCollector collector(results, turn);
        SweepPicture(*source, Options.HeadSize, Options.MovingStep, decoder, collector);
    }
    return results.Take();
}

} // namespace quintrel
