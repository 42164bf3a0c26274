#pragma once

// Element classes of symbols drawn by zint, and the chain of decoding steps that a
// candidate goes through, for tests that check the tables against an independent encoder.

#include "engine/Code39.h"
#include "engine/ElementClass.h"
#include "engine/Interleaved2of5.h"
#include "tests/support/MonoPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quintrel::testing {

// Run widths of the page's middle row: bars positive, spaces negative.
inline std::vector<std::int32_t> MiddleRowRuns(const MonoPage& Page)
{
    const std::int32_t y = Page.Height() / 2;
    std::vector<std::int32_t> Runs;
    for (std::int32_t x = 0; x < Page.Width(); ++x) {
        const std::int32_t Unit = Page.Black(x, y) ? 1 : -1;
        if (!Runs.empty() && (Runs.back() > 0) == (Unit > 0))
            Runs.back() += Unit;
        else
            Runs.push_back(Unit);
    }
    return Runs;
}

// The runs with ink spread of Pixels: every bar that much wider, every space that much
// narrower; erosion when Pixels is negative.
inline std::vector<std::int32_t> WithInkSpread(std::vector<std::int32_t> Runs, std::int32_t Pixels)
{
    // Bars are positive and spaces negative: adding widens the one and narrows the other.
    for (std::int32_t& Run : Runs) Run += Pixels;
    return Runs;
}

// The runs stretched along the line as a picture taken at a slant is: each pixel at x moves
// to x (1 + Growth x / length), so that the far end's modules are 1 + 2 Growth times the near end's.
inline std::vector<std::int32_t> Stretched(const std::vector<std::int32_t>& Runs, double Growth)
{
    double length = 0;
    for (const std::int32_t run : Runs) length += std::abs(run);
    const auto at = [&](double X) { return static_cast<std::int32_t>(std::lround(X * (1 + Growth * X / length))); };
    std::vector<std::int32_t> stretched;
    double edge = 0;
    for (const std::int32_t run : Runs) {
        const double next = edge + std::abs(run);
        const std::int32_t width = at(next) - at(edge);
        stretched.push_back(run > 0 ? width : -width);
        edge = next;
    }
    return stretched;
}

// Rows of bars that hold no code, named: a ruler with longer marks every five and ten, and
// even stripes of 1 to 4 pixels.
inline std::vector<std::pair<std::string, std::vector<std::int32_t>>> BarsWithoutACode()
{
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> Lines;
    std::vector<std::int32_t> Ruler{-40};
    for (int Mark = 0; Mark < 60; ++Mark) {
        Ruler.push_back(Mark % 10 == 0 ? 4 : Mark % 5 == 0 ? 3 : 2);
        Ruler.push_back(-9);
    }
    Lines.emplace_back("ruler", Ruler);
    for (const std::int32_t Period : {1, 2, 3, 4}) {
        std::vector<std::int32_t> Stripes{-60};
        for (int i = 0; i < 80; ++i) Stripes.insert(Stripes.end(), {Period, -Period});
        Stripes.push_back(-60);
        Lines.emplace_back("stripes " + std::to_string(Period), Stripes);
    }
    return Lines;
}

// A classifier of its own, from the module width (the narrowest run): wide above 1.5
// modules, extra-wide above four times that. zint draws wide elements 2 or 3 modules
// wide and quiet zones of 10 modules.
inline ElementSequence ClassifyByModule(const std::vector<std::int32_t>& Runs)
{
    std::int32_t Module = INT32_MAX;
    for (const std::int32_t Run : Runs) Module = std::min(Module, std::abs(Run));
    const std::int32_t Threshold = Module * 3 / 2;
    ElementSequence Classes;
    for (const std::int32_t Run : Runs) {
        const std::int32_t Width = std::abs(Run);
        const bool Bar = Run > 0;
        if (Width > 4 * Threshold)
            Classes.push_back(Bar ? ecExtraWideBar : ecExtraWideSpace);
        else if (Width > Threshold)
            Classes.push_back(Bar ? ecWideBar : ecWideSpace);
        else
            Classes.push_back(Bar ? ecNarrowBar : ecNarrowSpace);
    }
    return Classes;
}

// The classes of one zint symbol: a quiet zone (extra-wide space) at each end.
inline ElementSequence DrawnClasses(const std::string& Barcode, const std::string& Data,
                                    const std::vector<std::string>& ExtraArgs = {})
{
    return ClassifyByModule(MiddleRowRuns(DrawWithZint(Barcode, Data, ExtraArgs)));
}

// The decoding steps of one Code 39 candidate between the separators at 0 and Classes.size() - 1.
inline bool ReadCode39(const ElementSequence& Classes, std::string& Text)
{
    std::int32_t Start = 1;
    std::int32_t Stop = static_cast<std::int32_t>(Classes.size()) - 1;
    return FindStartPattern(Classes, Start, Stop, 9, 1, 1, 148, 9) &&
           FindStopPattern(Classes, Start, Stop, 9, 1, 1, 63, 148, 9) &&
           DecodePatterns(ExtractCode39Elements(Classes, Start, Stop), 9, Code39Table, Text);
}

// The same for Interleaved 2 of 5.
inline bool ReadI2of5(const ElementSequence& Classes, std::string& Text)
{
    std::int32_t Start = 1;
    std::int32_t Stop = static_cast<std::int32_t>(Classes.size()) - 1;
    if (!FindStartPattern(Classes, Start, Stop, 5, 0, 1, 0, 4) || !FindStopPattern(Classes, Start, Stop, 5, 0, 1, 63, 4, 3))
        return false;
    ElementSequence Bars;
    ElementSequence Spaces;
    SplitBarsAndSpaces(Classes, Start, Stop, Bars, Spaces);
    std::string BarDigits;
    std::string SpaceDigits;
    if (!DecodePatterns(Bars, 5, I2of5Table, BarDigits) || !DecodePatterns(Spaces, 5, I2of5Table, SpaceDigits) ||
        BarDigits.size() != SpaceDigits.size())
        return false;
    Text = InterleaveDigits(BarDigits, static_cast<std::int32_t>(BarDigits.size()), SpaceDigits);
    return true;
}

} // namespace quintrel::testing
