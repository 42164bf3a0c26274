#include "symbologies/Codabar.h"

#include "engine/SymbolRows.h"
#include "RobustWidths.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace quintrel::codabar {
namespace {

// Bar, space, bar, ... : seven elements, two or three of them wide.
constexpr std::array<SymbolEntry, 20> CodabarRows = {{
    {'0', SpelledPattern("nnnnnww"), 0},  {'1', SpelledPattern("nnnnwwn"), 1},  {'2', SpelledPattern("nnnwnnw"), 2},
    {'3', SpelledPattern("wwnnnnn"), 3},  {'4', SpelledPattern("nnwnnwn"), 4},  {'5', SpelledPattern("wnnnnwn"), 5},
    {'6', SpelledPattern("nwnnnnw"), 6},  {'7', SpelledPattern("nwnnwnn"), 7},  {'8', SpelledPattern("nwwnnnn"), 8},
    {'9', SpelledPattern("wnnwnnn"), 9},  {'-', SpelledPattern("nnnwwnn"), 10}, {'$', SpelledPattern("nnwwnnn"), 11},
    {':', SpelledPattern("wnnnwnw"), 12}, {'/', SpelledPattern("wnwnnnw"), 13}, {'.', SpelledPattern("wnwnwnn"), 14},
    {'+', SpelledPattern("nnwnwnw"), 15}, {'A', SpelledPattern("nnwwnwn"), 16}, {'B', SpelledPattern("nwnwnnw"), 17},
    {'C', SpelledPattern("nnnwnww"), 18}, {'D', SpelledPattern("nnnwwwn"), 19},
}};
constexpr SymbolTable CodabarTable(CodabarRows);
constexpr std::array<char, 4> StartStops = {'A', 'B', 'C', 'D'};

// How far the widths move towards each character's own: enough to follow a code whose
// scale changes along it, little enough that one bad character does not throw them off.
constexpr float FollowWeight = 0.3f;
// The gap between characters is a narrow space as printed; some printers make it wider,
// never as wide as a quiet zone.
constexpr float MostGapWideness = 1.6f;
// A character may be this much wider or narrower than the widths so far make it: room for
// a little perspective, while a run of text strokes that happen to fit a pattern's classes
// seldom keep to the code's widths.
constexpr float MostScaleChange = 1.25f;
// The quiet zone is ten narrow widths, the start character's first bar and space two, or
// four at a ratio of 3 (B's space is wide): a cheap test that passes over most of a line
// before any character is measured.
constexpr float LeastQuietToFirstPair = 2;

bool IsStartStop(char Character)
{
    return Character >= 'A' && Character <= 'D';
}

// The character of the seven elements from First on against Widths, and their classes in Wide.
std::optional<char> ReadCharacter(const LineElements& Line, std::size_t First, const ElementWidths& Widths,
                                  std::span<std::uint8_t, CharacterElements> Wide)
{
    if (First + CharacterElements > Line.Size()) return std::nullopt;
    std::array<float, CharacterElements> wideness{};
    for (std::size_t i = 0; i < CharacterElements; ++i)
        wideness[i] = Widths.Wideness(Line.IsBar(First + i), Line.Width(First + i));
    const PatternFit fit = FitPattern(wideness, CodabarTable);
    if (!ClearFit(fit)) return std::nullopt;
    PatternClasses(fit.Pattern, Wide);
    // The character's width against what the widths so far make of its classes.
    float expected = 0;
    for (std::size_t i = 0; i < CharacterElements; ++i) {
        const bool bar = Line.IsBar(First + i);
        expected += Wide[i] != 0 ? (bar ? Widths.WideBar : Widths.WideSpace) : (bar ? Widths.NarrowBar : Widths.NarrowSpace);
    }
    const float scale = (Line.End(First + CharacterElements - 1) - Line.Begin(First)) / expected;
    if (scale > MostScaleChange || scale * MostScaleChange < 1) return std::nullopt;
    return CharacterByPattern(fit.Pattern, CodabarTable);
}

// The widths of the start character at First, one of A to D, with its quiet zone before it.
std::optional<ElementWidths> MeasureStart(const LineElements& Line, std::size_t First)
{
    if (First == 0 || First + CharacterElements > Line.Size() || !Line.IsBar(First)) return std::nullopt;
    if (Line.Width(First - 1) < LeastQuietToFirstPair * (Line.Width(First) + Line.Width(First + 1))) return std::nullopt;
    // Every guard candidate tries the four: their classes are looked up once.
    static const std::array<std::array<std::uint8_t, CharacterElements>, StartStops.size()> startClasses = [] {
        std::array<std::array<std::uint8_t, CharacterElements>, StartStops.size()> classes{};
        for (std::size_t i = 0; i < StartStops.size(); ++i)
            PatternClasses(CodabarTable[static_cast<std::size_t>(ValueByCharacter(StartStops[i], CodabarTable))].Pattern,
                           classes[i]);
        return classes;
    }();
    // Each start has one wide bar after its first and one narrow space beside its wide
    // middle one, and every wide element must be wider than every narrow one of its kind:
    // only the start whose wide bar is the widest there and whose narrow space the
    // narrowest can fit, and only its widths are measured.
    std::size_t widestBar = First + 2;
    for (const std::size_t bar : {First + 4, First + 6})
        if (Line.Width(bar) > Line.Width(widestBar)) widestBar = bar;
    const std::size_t narrowSpace = Line.Width(First + 5) < Line.Width(First + 1) ? First + 5 : First + 1;
    for (std::size_t i = 0; i < StartStops.size(); ++i) {
        const char start = StartStops[i];
        std::array<std::uint8_t, CharacterElements> wide = startClasses[i];
        if (wide[widestBar - First] == 0 || wide[narrowSpace - First] != 0) continue;
        const std::optional<ElementWidths> widths = MeasureWidths(Line, First, wide);
        if (widths && IsQuietZone(Line, First - 1, *widths) && ReadCharacter(Line, First, *widths, wide) == start)
            return widths;
    }
    return std::nullopt;
}

} // namespace

std::optional<float> StartNarrowWidth(const LineElements& Line, std::size_t First)
{
    const std::optional<ElementWidths> widths = MeasureStart(Line, First);
    const std::size_t gap = First + CharacterElements;
    if (!widths || gap >= Line.Size() || widths->Wideness(false, Line.Width(gap)) > MostGapWideness) return std::nullopt;
    std::array<std::uint8_t, CharacterElements> wide{};
    if (!ReadCharacter(Line, gap + 1, *widths, wide)) return std::nullopt;
    return widths->Module();
}

std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostCharacters)
{
    std::optional<ElementWidths> widths = MeasureStart(Line, First);
    if (!widths) return std::nullopt;
    std::array<std::uint8_t, CharacterElements> wide{};
    LineSymbol symbol{std::string(1, *ReadCharacter(Line, First, *widths, wide)), First, 0};
    for (std::size_t gap = First + CharacterElements; gap < Line.Size(); gap += 1 + CharacterElements) {
        if (widths->Wideness(false, Line.Width(gap)) > MostGapWideness) return std::nullopt;
        const std::size_t first = gap + 1;
        const std::optional<char> character = ReadCharacter(Line, first, *widths, wide);
        if (!character) return std::nullopt;
        symbol.Characters += *character;
        if (IsStartStop(*character)) {
            const std::size_t last = first + CharacterElements - 1;
            if (symbol.Characters.size() < LeastCharacters + 2 || !IsQuietZone(Line, last + 1, *widths))
                return std::nullopt;
            symbol.Last = last;
            return symbol;
        }
        if (symbol.Characters.size() > MostCharacters + 1) return std::nullopt;
        widths->Follow(Line, first, wide, FollowWeight);
    }
    return std::nullopt;
}

std::string Data(const LineSymbol& Symbol)
{
    return Symbol.Characters.size() < 2 ? std::string() : Symbol.Characters.substr(1, Symbol.Characters.size() - 2);
}

std::string Raw(const LineSymbol& Symbol)
{
    return Symbol.Characters;
}

namespace {

// The widest a character and the gap after it can be, in narrow widths: four narrow
// elements and three wide ones at the widest ratio printers use, and a wide gap.
constexpr float MostRatio = 3;
constexpr float LongestCharacterAndGap = 4 + 3 * MostRatio + MostGapWideness;

class CodabarUnit final : public SymbologyUnit {
public:
    bool AskedBy(BarcodeTypes Types) const override { return Types.Contains(BarcodeType::Codabar); }

    CodeLengths Lengths(const ReaderOptions& Options) const override
    {
        return {Options.LeastLength(BarcodeType::Codabar), Options.MaxLen};
    }

    std::size_t StartElements() const override { return CharacterElements; }

    std::optional<float> StartModule(const LineElements& Line, std::size_t First) const override
    {
        return StartNarrowWidth(Line, First);
    }

    float LongestModules(std::int32_t Most) const override
    {
        // The data, the start and the stop.
        return static_cast<float>(Most + 2) * LongestCharacterAndGap;
    }

    std::optional<LineCode> ReadLine(const LineElements& Line, std::size_t First, CodeLengths Lengths) const override
    {
        const std::optional<LineSymbol> symbol = codabar::ReadLine(Line, First, static_cast<std::size_t>(Lengths.Most));
        if (!symbol) return std::nullopt;
        std::string data = Data(*symbol);
        if (data.size() < static_cast<std::size_t>(Lengths.Least)) return std::nullopt;
        return LineCode{BarcodeType::Codabar, std::move(data), false, symbol->First, symbol->Last, Raw(*symbol), {}, {}};
    }

    std::optional<LineCode> AsAsked(LineCode Code, BarcodeTypes Types) const override
    {
        if (!Types.Contains(BarcodeType::Codabar)) return std::nullopt;
        return Code;
    }
};

} // namespace

const SymbologyUnit& Unit()
{
    static const CodabarUnit unit;
    return unit;
}

} // namespace quintrel::codabar
