#pragma once

#include "RobustElements.h"
#include "engine/Patterns.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quintrel {

// The widths of one code's narrow and wide bars and spaces, in pixels. Bars and spaces
// are kept apart: ink spread widens every bar and narrows every space by as much, and
// erosion does the reverse, so a single threshold for both cannot part narrow from wide.
struct ElementWidths {
    float NarrowBar = 0;
    float WideBar = 0;
    float NarrowSpace = 0;
    float WideSpace = 0;

    // The narrow width as printed: ink spread cancels out between a bar and a space.
    float Module() const { return (NarrowBar + NarrowSpace) / 2; }
    float Ratio() const { return (WideBar + WideSpace) / (NarrowBar + NarrowSpace); }
    // Where Width lies between narrow (0) and wide (1) for its kind of element.
    float Wideness(bool Bar, float Width) const
    {
        return Bar ? (Width - NarrowBar) / (WideBar - NarrowBar) : (Width - NarrowSpace) / (WideSpace - NarrowSpace);
    }
    // Moves each kind's width by Weight of the way to the mean width of that kind among
    // the elements from First on, whose classes Wide gives: a code's widths drift along it.
    void Follow(const LineElements& Line, std::size_t First, std::span<const std::uint8_t> Wide, float Weight);
};

// The widths of the elements from First on, whose classes Wide gives (1 wide, 0 narrow),
// when they make a plausible code: every element less than 0.35 of the way from its
// class to the other, a wide-to-narrow ratio a printer would use, and bars and spaces agreeing
// on how much wider a wide element is. A kind without any element among them (a start
// pattern with no wide bar) gets the other kind's difference between narrow and wide.
std::optional<ElementWidths> MeasureWidths(const LineElements& Line, std::size_t First,
                                           std::span<const std::uint8_t> Wide);

// The classes of the ten elements from First on as one character of Interleaved 2 of 5
// has them: of the five at even offsets the two widest are wide, and so of the five at
// odd offsets. Wide gets ten values.
void MarkTwoWidestOfFive(const LineElements& Line, std::size_t First, std::span<std::uint8_t, 10> Wide);

// Whether Element is a space of ten narrow widths at least: a code's quiet zone, a
// little short of it for what scanning takes off.
bool IsQuietZone(const LineElements& Line, std::size_t Element, const ElementWidths& Widths);
// Whether Element is a quiet zone only for the picture's border: an open end's space
// narrower inside the picture than a quiet zone.
bool QuietForTheBorder(const LineElements& Line, std::size_t Element, const ElementWidths& Widths);

// The classes of a table pattern of Count elements, first element first.
void PatternClasses(std::int32_t Pattern, std::span<std::uint8_t> Wide);

// The pattern of a table closest to the elements' wideness, and how clearly.
struct PatternFit {
    std::int32_t Pattern = -1;
    float Worst = 0;   // the largest distance of one element from its class
    float Margin = 0;  // how much worse the second-best pattern fits
};

// Wideness holds one value per element of a pattern, first element first.
PatternFit FitPattern(std::span<const float> Wideness, SymbolTable Table);

// Whether a character's fit is clear enough to take.
bool ClearFit(const PatternFit& Fit);

} // namespace quintrel
