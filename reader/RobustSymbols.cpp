#include "RobustSymbols.h"

#include "RobustGuards.h"
#include "RobustWidths.h"
#include "engine/Code39.h"
#include "engine/Interleaved2of5.h"

#include <array>
#include <cmath>

namespace quintrel {
namespace {

constexpr std::size_t I2of5StartElements = 4;
constexpr std::size_t I2of5PairElements = 10;
constexpr std::size_t Code39Elements = 9;
constexpr char Code39StartStop = '*';
// How far the widths move towards each character's own: enough to follow a code whose
// scale changes along it, little enough that one bad character does not throw them off.
constexpr float FollowWeight = 0.3f;
// The gap between Code 39 characters is a narrow space as printed; some printers make
// it wider, never as wide as a quiet zone.
constexpr float MostGapWideness = 1.6f;
constexpr float MostStopDistance = 0.45f;

bool Within(std::size_t Count, CodeLengths Lengths)
{
    return Count >= static_cast<std::size_t>(Lengths.Least) && Count <= static_cast<std::size_t>(Lengths.Most);
}

// The stop pattern, wide bar, narrow space, narrow bar, at At.
bool IsI2of5Stop(const LineElements& Line, std::size_t At, const ElementWidths& Widths)
{
    return std::abs(Widths.Wideness(true, Line.Width(At)) - 1) <= MostStopDistance &&
           std::abs(Widths.Wideness(false, Line.Width(At + 1))) <= MostStopDistance &&
           std::abs(Widths.Wideness(true, Line.Width(At + 2))) <= MostStopDistance;
}

// One digit from five elements of one kind, every other one from First.
std::optional<char> ReadI2of5Digit(const LineElements& Line, std::size_t First, const ElementWidths& Widths,
                                   std::span<std::uint8_t, I2of5PairElements> Wide, std::size_t Parity)
{
    std::array<float, 5> wideness{};
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t element = First + Parity + 2 * k;
        wideness[k] = Widths.Wideness(Line.IsBar(element), Line.Width(element));
    }
    const PatternFit fit = FitPattern(wideness, I2of5Table);
    if (!ClearFit(fit)) return std::nullopt;
    std::array<std::uint8_t, 5> classes{};
    PatternClasses(fit.Pattern, classes);
    for (std::size_t k = 0; k < 5; ++k) Wide[Parity + 2 * k] = classes[k];
    return CharacterByPattern(fit.Pattern, I2of5Table);
}

} // namespace

std::optional<LineCode> ReadI2of5Line(const LineElements& Line, std::size_t First, CodeLengths Lengths)
{
    std::optional<ElementWidths> widths = MeasureGuard(Line, First, Guard::I2of5Start);
    if (!widths || First == 0 || !IsQuietZone(Line, First - 1, *widths)) return std::nullopt;
    std::string digits;
    for (std::size_t at = First + I2of5StartElements; at + 3 < Line.Size(); at += I2of5PairElements) {
        if (IsI2of5Stop(Line, at, *widths) && IsQuietZone(Line, at + 3, *widths)) {
            if (!Within(digits.size(), Lengths)) return std::nullopt;
            const bool checked = I2of5CheckValid(digits);
            // A code cut by the picture's border, at a pair whose next bars look like the
            // stop (or four narrow elements that look like the start), ends there as a
            // whole code cropped to its bars at that end would; a check digit holds by
            // chance once in ten such cuts. A code that reaches the border at both ends
            // fills the picture, which was cropped to it. Code 39 needs no such proof,
            // its stop being a character no code holds inside.
            if (QuietForTheBorder(Line, First - 1, *widths) != QuietForTheBorder(Line, at + 3, *widths))
                return std::nullopt;
            return LineCode{BarcodeType::I2of5, digits, checked, First, at + 2, digits, {}, {}};
        }
        if (at + I2of5PairElements > Line.Size()) return std::nullopt;
        std::array<std::uint8_t, I2of5PairElements> wide{};
        const std::optional<char> bar = ReadI2of5Digit(Line, at, *widths, wide, 0);
        const std::optional<char> space = ReadI2of5Digit(Line, at, *widths, wide, 1);
        if (!bar || !space) return std::nullopt;
        digits += *bar;
        digits += *space;
        if (digits.size() > static_cast<std::size_t>(Lengths.Most)) return std::nullopt;
        widths->Follow(Line, at, wide, FollowWeight);
    }
    return std::nullopt;
}

std::optional<LineCode> ReadCode39Line(const LineElements& Line, std::size_t First, CodeLengths Lengths)
{
    std::optional<ElementWidths> widths = MeasureGuard(Line, First, Guard::Code39Start);
    if (!widths || First == 0 || !IsQuietZone(Line, First - 1, *widths)) return std::nullopt;
    std::string text;
    for (std::size_t gap = First + Code39Elements; gap + 1 + Code39Elements <= Line.Size();
         gap += 1 + Code39Elements) {
        if (widths->Wideness(false, Line.Width(gap)) > MostGapWideness) return std::nullopt;
        const std::size_t first = gap + 1;
        std::array<float, Code39Elements> wideness{};
        for (std::size_t i = 0; i < Code39Elements; ++i)
            wideness[i] = widths->Wideness(Line.IsBar(first + i), Line.Width(first + i));
        const PatternFit fit = FitPattern(wideness, Code39Table);
        if (!ClearFit(fit)) return std::nullopt;
        const char character = CharacterByPattern(fit.Pattern, Code39Table);
        if (character == Code39StartStop) {
            if (!IsQuietZone(Line, first + Code39Elements, *widths) || !Within(text.size(), Lengths)) return std::nullopt;
            const bool checked = Code39CheckValid(text);
            return LineCode{BarcodeType::Code39, text, checked, First, first + Code39Elements - 1, text, {}, {}};
        }
        text += character;
        if (text.size() > static_cast<std::size_t>(Lengths.Most)) return std::nullopt;
        std::array<std::uint8_t, Code39Elements> wide{};
        PatternClasses(fit.Pattern, wide);
        widths->Follow(Line, first, wide, FollowWeight);
    }
    return std::nullopt;
}

} // namespace quintrel
