#include "SymbologyUnit.h"

#include "Codabar.h"
#include "Code128.h"
#include "Code93.h"

#include <array>

namespace quintrel {

DecodedCode DecodedOf(const LineCode& Code, std::int32_t Left, std::int32_t Right)
{
    return DecodedCode{Left, Right, Code.Text, Code.CheckValid, Code.Bars, {}, Code.Raw, Code.Readings, Code.Hri};
}

std::vector<const SymbologyUnit*> UnitsFor(BarcodeTypes Types)
{
    const std::array<const SymbologyUnit*, 3> units = {&code128::Unit(), &code93::Unit(), &codabar::Unit()};
    std::vector<const SymbologyUnit*> asked;
    for (const SymbologyUnit* unit : units)
        if (unit->AskedBy(Types)) asked.push_back(unit);
    return asked;
}

} // namespace quintrel
