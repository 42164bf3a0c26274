#include "symbologies/Code128.h"

#include "symbologies/Gs1.h"

#include <array>
#include <cmath>
#include <utility>

namespace quintrel::code128 {
namespace {

// Values 0 to 105 and the stop's first six elements, widths in modules.
constexpr std::array<SixWidths, Stop + 1> Patterns = {{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, {1, 2, 1, 3, 2, 2},
    {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3},
    {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1},
    {1, 1, 3, 2, 2, 2}, {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, {3, 1, 1, 2, 2, 2},
    {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1},
    {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3},
    {1, 3, 1, 3, 2, 1}, {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, {1, 3, 2, 1, 3, 1},
    {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1},
    {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3},
    {3, 1, 1, 3, 2, 1}, {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, {1, 1, 1, 4, 2, 2},
    {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4},
    {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1},
    {2, 4, 1, 2, 1, 1}, {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, {1, 2, 4, 1, 1, 2},
    {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1},
    {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1},
    {1, 1, 4, 1, 1, 3}, {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, {2, 1, 1, 2, 1, 4},
    {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1},
}};

// The stop's last space and final bar together, in modules.
constexpr float StopTailModules = 3;
constexpr float MostStopTailError = 0.5f;
// How far the module width moves towards each character's own: enough to follow a code
// whose scale changes along it, little enough that one bad character does not throw it off.
constexpr float FollowWeight = 0.3f;
// The quiet zone is ten modules as printed; a scan's crop or print beside the code may take
// a little. Measured with the bar beside it (two modules wide in the start and the stop),
// so that ink spread cancels.
constexpr float QuietAndBarModules = 9 + 2;
// A start character's first bar and space are three modules, its quiet zone ten: a cheap
// test that passes over most of a line before any character is fitted.
constexpr float LeastQuietToFirstPair = 2.5f;

constexpr std::uint8_t Modulus = 103;
constexpr std::uint8_t Shift = 98;
constexpr std::uint8_t CodeC = 99;
constexpr std::uint8_t Fnc2 = 97;
constexpr std::uint8_t Fnc3 = 96;
constexpr std::uint8_t FirstFunction = 96;  // in sets A and B, values from here on are no text

struct Fit {
    std::uint8_t Value = 0;
    float Width = 0;  // the character's six elements, in pixels
};

// The value whose distances fit the elements from First on best, with no module width to hold to when Module is 0.
std::optional<Fit> FitCharacter(const LineElements& Line, std::size_t First, float Module)
{
    const std::optional<DistanceFit> fit = FitByEdgeDistances(Line, First, Patterns, CharacterModules, Module);
    if (!fit) return std::nullopt;
    return Fit{static_cast<std::uint8_t>(fit->Pattern), fit->Width};
}

// Whether the space Space and the bar Bar beside it span a quiet zone and a two-module bar.
bool QuietZoneBeside(const LineElements& Line, std::size_t Space, std::size_t Bar, float Module)
{
    return Space < Line.Size() && Bar < Line.Size() && !Line.IsBar(Space) &&
           Line.Width(Space) + Line.Width(Bar) >= QuietAndBarModules * Module;
}

// A start character at First with its quiet zone before it.
std::optional<Fit> FitStart(const LineElements& Line, std::size_t First)
{
    if (First == 0 || First + CharacterElements > Line.Size() || Line.IsBar(First - 1)) return std::nullopt;
    if (Line.Width(First - 1) < LeastQuietToFirstPair * (Line.Width(First) + Line.Width(First + 1))) return std::nullopt;
    if (!NearPattern(Line, First, std::span(Patterns).subspan(StartA, StartC - StartA + 1), CharacterModules))
        return std::nullopt;
    const std::optional<Fit> fit = FitCharacter(Line, First, 0);
    if (!fit || fit->Value < StartA || fit->Value > StartC ||
        !QuietZoneBeside(Line, First - 1, First, fit->Width / CharacterModules))
        return std::nullopt;
    return fit;
}

} // namespace

std::span<const std::uint8_t, CharacterElements> Pattern(std::uint8_t Value)
{
    return Patterns.at(Value);
}

std::optional<std::uint8_t> ReadCharacter(const LineElements& Line, std::size_t First, float Module)
{
    const std::optional<Fit> fit = FitCharacter(Line, First, Module);
    if (!fit) return std::nullopt;
    return fit->Value;
}

std::optional<float> StartModule(const LineElements& Line, std::size_t First)
{
    const std::optional<Fit> start = FitStart(Line, First);
    if (!start) return std::nullopt;
    const float module = start->Width / CharacterModules;
    // A start pattern is common in print (a word's last strokes after a wide space): the
    // robust read, which is costly, looks at one only when the characters a symbol may
    // hold next follow it: data or check, then data, check or the stop.
    const std::optional<Fit> next = FitCharacter(Line, First + CharacterElements, module);
    if (!next || next->Value >= StartA) return std::nullopt;
    const std::optional<Fit> after = FitCharacter(Line, First + 2 * CharacterElements, module);
    if (!after || (after->Value >= StartA && after->Value != Stop)) return std::nullopt;
    return module;
}

std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostValues)
{
    const std::optional<Fit> start = FitStart(Line, First);
    if (!start) return std::nullopt;
    float module = start->Width / CharacterModules;
    LineSymbol symbol;
    symbol.First = First;
    symbol.Values.push_back(start->Value);
    for (std::size_t at = First + CharacterElements;; at += CharacterElements) {
        const std::optional<Fit> fit = FitCharacter(Line, at, module);
        if (!fit || (fit->Value >= StartA && fit->Value < Stop)) return std::nullopt;
        if (fit->Value == Stop) {
            const std::size_t last = at + StopElements - 1;
            if (last >= Line.Size()) return std::nullopt;
            const float tail = (Line.Width(last - 1) + Line.Width(last)) * CharacterModules / fit->Width;
            if (std::abs(tail - StopTailModules) > MostStopTailError || !QuietZoneBeside(Line, last + 1, last, module))
                return std::nullopt;
            // The start and the check character at least.
            if (symbol.Values.size() < 2 || !CheckHolds(symbol.Values)) return std::nullopt;
            symbol.Last = last;
            return symbol;
        }
        symbol.Values.push_back(fit->Value);
        // Data characters, the check character among them until the stop is met.
        if (symbol.Values.size() > MostValues + 2) return std::nullopt;
        module += FollowWeight * (fit->Width / CharacterModules - module);
    }
}

bool CheckHolds(std::span<const std::uint8_t> Values)
{
    if (Values.size() < 2) return false;
    std::uint32_t sum = Values.front();
    for (std::size_t i = 1; i + 1 < Values.size(); ++i) sum += static_cast<std::uint32_t>(i) * Values[i];
    return sum % Modulus == Values.back();
}

std::optional<SymbolText> DecodeValues(std::span<const std::uint8_t> Values)
{
    if (Values.size() < 2 || Values.front() < StartA || Values.front() > StartC) return std::nullopt;
    enum class Set { A, B, C };
    Set set = Values.front() == StartA ? Set::A : Values.front() == StartB ? Set::B : Set::C;
    SymbolText text;
    bool shifted = false;
    // FNC4 gives the next character the high half of Latin-1; two in a row give it to every
    // character after them until the next two, and one of them then takes it off the next.
    bool highLatched = false;
    bool fnc4Pending = false;
    const std::span<const std::uint8_t> data = Values.subspan(1, Values.size() - 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t value = data[i];
        const bool wasShifted = std::exchange(shifted, false);
        const Set current = !wasShifted ? set : set == Set::A ? Set::B : Set::A;
        if (wasShifted && value >= FirstFunction) return std::nullopt;
        if (value > Fnc1) return std::nullopt;
        if (current == Set::C && value < 100) {
            text.Data += static_cast<char>('0' + value / 10);
            text.Data += static_cast<char>('0' + value % 10);
            continue;
        }
        if (current != Set::C && value < FirstFunction) {
            const int ascii = current == Set::B ? value + 32 : value < 64 ? value + 32 : value - 64;
            const bool high = highLatched != std::exchange(fnc4Pending, false);
            text.Data += static_cast<char>(ascii + (high ? 128 : 0));
            continue;
        }
        switch (value) {
        case Fnc1:
            if (i == 0)
                text.Gs1 = true;
            else
                text.Data += '\x1d';
            break;
        case Fnc2:
        case Fnc3: break;
        case Shift:
            if (i + 1 == data.size()) return std::nullopt;
            shifted = true;
            break;
        case CodeC: set = Set::C; break;
        case 100:  // Code B in sets A and C, FNC4 in set B
        case 101:  // Code A in sets B and C, FNC4 in set A
        {
            const Set named = value == 100 ? Set::B : Set::A;
            if (current != named) {
                set = named;
                break;
            }
            if (std::exchange(fnc4Pending, !fnc4Pending)) highLatched = !highLatched;
            break;
        }
        }
    }
    if (text.Data.empty()) return std::nullopt;
    return text;
}

std::string RawValues(std::span<const std::uint8_t> Values)
{
    return {Values.begin(), Values.end()};
}

namespace {

// A line holds longer codes than the window's 63 characters: with the most length at its
// maximum, a code may have this many.
constexpr std::int32_t MostCharacters = 160;
// The start, the check character and the stop (thirteen modules), beside the data.
constexpr float StartCheckAndStopModules = 2 * CharacterModules + 13;
// Shifts and code changes take a character of their own: room for one in four.
constexpr float ValuesPerCharacter = 1.25f;

class Code128Unit final : public SymbologyUnit {
public:
    bool AskedBy(BarcodeTypes Types) const override
    {
        return Types.Contains(BarcodeType::Code128) || Types.Contains(BarcodeType::Gs1_128);
    }

    CodeLengths Lengths(const ReaderOptions& Options) const override
    {
        const bool atMost = Options.MaxLen >= MaxLenRange.Maximum;
        return {Options.LeastLength(BarcodeType::Code128), atMost ? MostCharacters : Options.MaxLen};
    }

    std::size_t StartElements() const override { return CharacterElements; }

    std::optional<float> StartModule(const LineElements& Line, std::size_t First) const override
    {
        return code128::StartModule(Line, First);
    }

    float LongestModules(std::int32_t Most) const override
    {
        return ValuesPerCharacter * static_cast<float>(Most) * CharacterModules + StartCheckAndStopModules;
    }

    std::optional<LineCode> ReadLine(const LineElements& Line, std::size_t First, CodeLengths Lengths) const override
    {
        const auto mostValues = static_cast<std::size_t>(ValuesPerCharacter * static_cast<float>(Lengths.Most)) + 1;
        const std::optional<LineSymbol> symbol = code128::ReadLine(Line, First, mostValues);
        if (!symbol) return std::nullopt;
        std::optional<SymbolText> text = DecodeValues(symbol->Values);
        if (!text || text->Data.size() < static_cast<std::size_t>(Lengths.Least) ||
            text->Data.size() > static_cast<std::size_t>(Lengths.Most))
            return std::nullopt;
        LineCode code{BarcodeType::Code128, std::move(text->Data), true, symbol->First, symbol->Last,
                      RawValues(symbol->Values), {}, {}};
        if (text->Gs1) {
            code.Bars = BarcodeType::Gs1_128;
            code.Hri = gs1::HumanReadable(code.Text).value_or("");
        }
        return code;
    }

    std::optional<LineCode> AsAsked(LineCode Code, BarcodeTypes Types) const override
    {
        if (Code.Bars == BarcodeType::Gs1_128 && Types.Contains(BarcodeType::Gs1_128)) return Code;
        if (!Types.Contains(BarcodeType::Code128)) return std::nullopt;
        Code.Bars = BarcodeType::Code128;
        Code.Hri.clear();
        return Code;
    }
};

} // namespace

const SymbologyUnit& Unit()
{
    static const Code128Unit unit;
    return unit;
}

} // namespace quintrel::code128
