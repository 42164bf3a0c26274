/*
 * Glue between the reads and the symbology units: a test that one text is a shorter one with its
 * add-on, the hand-over of a line's code as a DecodedCode, and the choice of units the types ask
 * for.
 */
#include "symbologies/SymbologyUnit.h"

#include "symbologies/Codabar.h"
#include "symbologies/Code128.h"
#include "symbologies/Code93.h"
#include "symbologies/Ean.h"

#include <algorithm>
#include <array>

namespace quintrel {

bool WithAddOn(const std::string& Text, const std::vector<Reading>& Readings, const std::string& Shorter)
{
    // Only the first reading named "addon" counts, and without one the texts never match.
    const auto addOn = std::ranges::find(Readings, "addon", &Reading::Name);
    return addOn != Readings.end() && Text == Shorter + " " + addOn->Text;
}

DecodedCode DecodedOf(const LineCode& Code, std::int32_t Left, std::int32_t Right)
{
    // First and Last are not carried, and the braced field stays at its default.
    return DecodedCode{Left, Right, Code.Text, Code.CheckValid, Code.Bars, {}, Code.Raw, Code.Readings, Code.Hri};
}

std::vector<const SymbologyUnit*> UnitsFor(BarcodeTypes Types)
{
    // This order is the order UnitsFor returns them in.
    const std::array<const SymbologyUnit*, 4> units = {&code128::Unit(), &ean::Unit(), &code93::Unit(),
                                                       &codabar::Unit()};
    std::vector<const SymbologyUnit*> asked;
    for (const SymbologyUnit* unit : units)
        if (unit->AskedBy(Types)) asked.push_back(unit);
    return asked;
}

} // namespace quintrel
