#pragma once

#include "RobustElements.h"
#include "RobustWidths.h"
#include "symbologies/SymbologyUnit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quintrel {

// The ends of a code that tell a sweep a code may be there, even when its band leaves
// the code soon after (a tilted code): a quiet zone and the pattern next to it, read
// away from the quiet zone.
enum class Guard : std::uint8_t {
    Code39Start,  // the start character
    Code39Stop,   // the stop character, read backwards from the quiet zone after it
    I2of5Start,   // the start pattern and the first pair of digits
    I2of5Stop,    // the stop pattern and the last pair of digits, read backwards
    UnitStart,    // the start guard of a symbology unit's code: the hit names the unit
};

// Whether a guard is read backwards: its quiet zone is the one after the code.
constexpr bool AtStop(Guard Kind) { return Kind == Guard::Code39Stop || Kind == Guard::I2of5Stop; }
constexpr bool IsCode39(Guard Kind) { return Kind == Guard::Code39Start || Kind == Guard::Code39Stop; }

// The widths of the guard whose first element, next to its quiet zone, is First, when
// its elements make a plausible one; the quiet zone is not looked at.
std::optional<ElementWidths> MeasureGuard(const LineElements& Line, std::size_t First, Guard Kind);

// A guard found on a band, in the band's own columns.
struct GuardHit {
    Guard Kind = Guard::Code39Start;
    float QuietEdge = 0;  // where the guard meets its quiet zone
    float InnerEdge = 0;  // where the guard ends towards the code
    // For a unit's guard, every narrow width is its module and every wide one two.
    ElementWidths Widths;
    const SymbologyUnit* Unit = nullptr;  // the unit whose start guard it is
};

// Every guard of the asked symbologies on a line, read both ways (Reversed is the line
// read backwards), with its quiet zone. A unit's start guard is looked for forwards only:
// a code upside down is read forwards in the half-turned facing.
void FindGuards(const LineElements& Line, const LineElements& Reversed, bool I2of5, bool Code39,
                std::span<const SymbologyUnit* const> Units, std::vector<GuardHit>& Hits);

} // namespace quintrel
