/*
 * Reads a 1-bit picture with the window sweep and turns what it finds into Barcode results. The
 * sweep fills a list of found codes and, for each code it records, calls an observer that keeps
 * the code's band, raw characters and Code32. Each observed result then takes its text, check
 * validity and area from the list item of the same index.
 */
#include "WindowRead.h"

#include "engine/ScanDriver.h"

#include <memory>

namespace quintrel {
namespace {

// Any type other than Code39 and Pharma, I2of5 included, is swept as I2of5.
std::int32_t SymbologyOf(BarcodeType Type)
{
    switch (Type) {
    case BarcodeType::Code39: return syCode39;
    case BarcodeType::Pharma: return syPharmaCode;
    default: return syI2of5;
    }
}

ScanSettings SettingsOf(const ReaderOptions& Options)
{
    // When Types names no single type, the settings, least length included, are those of I2of5.
    const BarcodeType type = Options.Types.Single().value_or(BarcodeType::I2of5);
    return {Options.HeadSize, Options.MovingStep, Options.MaxCodes, Options.LeastLength(type), Options.MaxLen,
            SymbologyOf(type)};
}

// What the list of found codes does not keep: the band and the reading of each code.
class ResultsObserver final : public FoundCodeObserver {
public:
    void CodeRecorded(const CodeBand& Band, const TRect&, const DecodedCode& Code) override
    {
        Barcode Result;
        Result.Type = Code.Type;
        Result.BandFirst = Band.FirstRow;
        Result.BandLast = Band.LastRow;
        Result.Raw = Code.Raw;
        Result.Code32 = Code.Code32;
        Results.push_back(std::move(Result));
    }

    std::vector<Barcode> Results;
};

} // namespace

std::vector<Barcode> WindowRead(const BitRows& Rows, std::uint8_t BarBit, const ReaderOptions& Options)
{
    const auto Codes = std::make_unique<FoundCodeList>();
    ResultsObserver Observer;
    WindowSweep(Rows, BarBit, SettingsOf(Options), *Codes, Observer);
    std::vector<Barcode> Results = std::move(Observer.Results);
    // Results pair with the list by position: the i-th observed code is taken as the list's i-th
    // item.
    for (std::size_t i = 0; i < Results.size(); ++i) {
        const FoundCode& Code = Codes->Items[i];
        Results[i].Text = Code.Data;
        Results[i].CheckValid = Code.CheckValid;
        Results[i].Area = {Code.Area.Left, Code.Area.Top, Code.Area.Right, Code.Area.Bottom};
    }
    return Results;
}

} // namespace quintrel
