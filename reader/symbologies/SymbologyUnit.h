#pragma once

#include "engine/Sweep.h"
#include "quintrel/Barcode.h"
#include "quintrel/ReaderOptions.h"
#include "RobustElements.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintrel {

// Characters a code may hold, as the reader's options bound them.
struct CodeLengths {
    std::int32_t Least = 1;
    std::int32_t Most = 63;
};

// A code read whole along one line, between its quiet zones.
struct LineCode {
    // The bars' type: I2of5 or Code39 before any reading of Code 39 bars; a unit's own type
    // otherwise.
    BarcodeType Bars = BarcodeType::I2of5;
    std::string Text;  // the check character kept for I2of5 and Code39
    bool CheckValid = false;
    std::size_t First = 0;  // the first bar of the start pattern
    std::size_t Last = 0;   // the last bar of the stop pattern
    std::string Raw;        // the symbol's characters as its bars encode them
    std::string Hri;        // the human-readable form, where the symbology has one
    std::vector<Reading> Readings;  // the other readings of its characters
};

// Whether Text is Shorter with the add-on that Readings name after it: the same symbol read
// where lines crossed an add-on's bars, which may be shorter than the symbol's.
bool WithAddOn(const std::string& Text, const std::vector<Reading>& Readings, const std::string& Shorter);

// The code of a line as the reads hand it on, its bars from column Left to Right.
DecodedCode DecodedOf(const LineCode& Code, std::int32_t Left, std::int32_t Right);

// One symbology as the default and fast reads use it: found by its start guard with the
// quiet zone before it, read along a line from there, and reported as the types asked
// for name it. Its geometry, tables and checks live in its own unit; the reads know
// nothing of them.
class SymbologyUnit {
public:
    virtual ~SymbologyUnit() = default;

    // Whether the types ask for any reading of its bars.
    virtual bool AskedBy(BarcodeTypes Types) const = 0;
    // The characters its codes may hold under the options.
    virtual CodeLengths Lengths(const ReaderOptions& Options) const = 0;
    // The elements of its start guard.
    virtual std::size_t StartElements() const = 0;
    // The module width of a start guard at element First with its quiet zone before it.
    virtual std::optional<float> StartModule(const LineElements& Line, std::size_t First) const = 0;
    // The widest a code of at most Most characters is, in modules, quiet zones left out.
    virtual float LongestModules(std::int32_t Most) const = 0;
    // The code whose start guard begins at element First, its check holding.
    virtual std::optional<LineCode> ReadLine(const LineElements& Line, std::size_t First, CodeLengths Lengths) const = 0;
    // The code as the types report it; nothing when they name none of what it is.
    virtual std::optional<LineCode> AsAsked(LineCode Code, BarcodeTypes Types) const = 0;
};

// The units of the symbologies that the types ask for, in a fixed order.
std::vector<const SymbologyUnit*> UnitsFor(BarcodeTypes Types);

} // namespace quintrel
