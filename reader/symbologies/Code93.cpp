#include "symbologies/Code93.h"

#include "engine/Code39FullAscii.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace quintrel::code93 {
namespace {

// Values 0 to 47, widths in modules.
constexpr std::array<SixWidths, StartStop + 1> Patterns = {{
    {1, 3, 1, 1, 1, 2}, {1, 1, 1, 2, 1, 3}, {1, 1, 1, 3, 1, 2}, {1, 1, 1, 4, 1, 1}, {1, 2, 1, 1, 1, 3},
    {1, 2, 1, 2, 1, 2}, {1, 2, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 4}, {1, 3, 1, 2, 1, 1}, {1, 4, 1, 1, 1, 1},
    {2, 1, 1, 1, 1, 3}, {2, 1, 1, 2, 1, 2}, {2, 1, 1, 3, 1, 1}, {2, 2, 1, 1, 1, 2}, {2, 2, 1, 2, 1, 1},
    {2, 3, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 3}, {1, 1, 2, 2, 1, 2}, {1, 1, 2, 3, 1, 1}, {1, 2, 2, 1, 1, 2},
    {1, 3, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 3}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2},
    {1, 3, 1, 1, 2, 1}, {2, 1, 2, 1, 1, 2}, {2, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 2, 2}, {2, 1, 1, 2, 2, 1},
    {2, 2, 1, 1, 2, 1}, {2, 2, 2, 1, 1, 1}, {1, 1, 2, 1, 2, 2}, {1, 1, 2, 2, 2, 1}, {1, 2, 2, 1, 2, 1},
    {1, 2, 3, 1, 1, 1}, {1, 2, 1, 1, 3, 1}, {3, 1, 1, 1, 1, 2}, {3, 1, 1, 2, 1, 1}, {3, 2, 1, 1, 1, 1},
    {1, 1, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 1}, {2, 1, 1, 1, 3, 1}, {1, 2, 1, 2, 2, 1}, {3, 1, 2, 1, 1, 1},
    {3, 1, 1, 1, 2, 1}, {1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 4, 1},
}};

// The character of each value; the shifts as a to d, the start and stop as *.
constexpr std::string_view Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";
// The Code 39 character that begins the same Full ASCII pairs as each shift.
constexpr std::string_view ShiftsAsCode39 = "$%/+";

// The termination bar and the space before it, in modules.
constexpr float TerminationModules = 2;
constexpr float MostTerminationError = 0.5f;
// How far the module width moves towards each character's own: enough to follow a code
// whose scale changes along it, little enough that one bad character does not throw it off.
constexpr float FollowWeight = 0.3f;
// The quiet zone is ten modules as printed; a scan's crop or print beside the code may take
// a little. Measured with the one-module bar beside it, so that ink spread cancels.
constexpr float QuietAndBarModules = 9 + 1;
// A start character's first bar and space are two modules, its quiet zone ten: a cheap
// test that passes over most of a line before any character is fitted.
constexpr float LeastQuietToFirstPair = 4;

constexpr std::size_t CheckCharacters = 2;
constexpr std::uint8_t Modulus = 47;
constexpr std::uint32_t MostWeightOfC = 20;
constexpr std::uint32_t MostWeightOfK = 15;

// Whether the space Space and the one-module bar Bar beside it span a quiet zone and the bar.
bool QuietZoneBeside(const LineElements& Line, std::size_t Space, std::size_t Bar, float Module)
{
    return Space < Line.Size() && Bar < Line.Size() && !Line.IsBar(Space) &&
           Line.Width(Space) + Line.Width(Bar) >= QuietAndBarModules * Module;
}

// The start character at First with its quiet zone before it.
std::optional<DistanceFit> FitStart(const LineElements& Line, std::size_t First)
{
    if (First == 0 || First + CharacterElements > Line.Size() || Line.IsBar(First - 1)) return std::nullopt;
    if (Line.Width(First - 1) < LeastQuietToFirstPair * (Line.Width(First) + Line.Width(First + 1))) return std::nullopt;
    // The start's own distances first: most candidates fail them, before the whole table is fitted.
    if (!NearPattern(Line, First, std::span(Patterns).subspan(StartStop, 1), CharacterModules)) return std::nullopt;
    const std::optional<DistanceFit> fit = FitByEdgeDistances(Line, First, Patterns, CharacterModules, 0);
    if (!fit || fit->Pattern != StartStop || !QuietZoneBeside(Line, First - 1, First, fit->Width / CharacterModules))
        return std::nullopt;
    return fit;
}

// The check character over Values with weights 1, 2, ... MostWeight from the last one back.
std::uint8_t WeightedCheck(std::span<const std::uint8_t> Values, std::uint32_t MostWeight)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Values.size(); ++i)
        sum += (static_cast<std::uint32_t>(Values.size() - 1 - i) % MostWeight + 1) * Values[i];
    return static_cast<std::uint8_t>(sum % Modulus);
}

} // namespace

std::span<const std::uint8_t, CharacterElements> Pattern(std::uint8_t Value)
{
    return Patterns.at(Value);
}

std::optional<std::uint8_t> ReadCharacter(const LineElements& Line, std::size_t First, float Module)
{
    const std::optional<DistanceFit> fit = FitByEdgeDistances(Line, First, Patterns, CharacterModules, Module);
    if (!fit) return std::nullopt;
    return static_cast<std::uint8_t>(fit->Pattern);
}

std::optional<float> StartModule(const LineElements& Line, std::size_t First)
{
    const std::optional<DistanceFit> start = FitStart(Line, First);
    if (!start) return std::nullopt;
    const float module = start->Width / CharacterModules;
    if (!ReadCharacter(Line, First + CharacterElements, module)) return std::nullopt;
    return module;
}

std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First, std::size_t MostValues)
{
    const std::optional<DistanceFit> start = FitStart(Line, First);
    if (!start) return std::nullopt;
    float module = start->Width / CharacterModules;
    LineSymbol symbol;
    symbol.First = First;
    for (std::size_t at = First + CharacterElements;; at += CharacterElements) {
        const std::optional<DistanceFit> fit = FitByEdgeDistances(Line, at, Patterns, CharacterModules, module);
        if (!fit) return std::nullopt;
        if (fit->Pattern == StartStop) {
            const std::size_t last = at + StopElements - 1;
            if (last >= Line.Size()) return std::nullopt;
            const float termination = (Line.Width(last - 1) + Line.Width(last)) * CharacterModules / fit->Width;
            if (std::abs(termination - TerminationModules) > MostTerminationError ||
                !QuietZoneBeside(Line, last + 1, last, module))
                return std::nullopt;
            // One data character at least, and the checks.
            if (symbol.Values.size() <= CheckCharacters || !ChecksHold(symbol.Values)) return std::nullopt;
            symbol.Last = last;
            return symbol;
        }
        symbol.Values.push_back(static_cast<std::uint8_t>(fit->Pattern));
        if (symbol.Values.size() > MostValues + CheckCharacters) return std::nullopt;
        module += FollowWeight * (fit->Width / CharacterModules - module);
    }
}

bool ChecksHold(std::span<const std::uint8_t> Values)
{
    if (Values.size() < CheckCharacters) return false;
    const std::size_t data = Values.size() - CheckCharacters;
    return WeightedCheck(Values.first(data), MostWeightOfC) == Values[data] &&
           WeightedCheck(Values.first(data + 1), MostWeightOfK) == Values[data + 1];
}

std::string Characters(std::span<const std::uint8_t> Values)
{
    std::string text;
    for (const std::uint8_t value : Values) text += Alphabet.at(value);
    return text;
}

std::string Data(std::span<const std::uint8_t> Values)
{
    if (Values.size() < CheckCharacters) return {};
    return Characters(Values.first(Values.size() - CheckCharacters));
}

std::optional<std::string> FullAscii(std::span<const std::uint8_t> Values)
{
    if (Values.size() < CheckCharacters) return std::nullopt;
    const std::span<const std::uint8_t> data = Values.first(Values.size() - CheckCharacters);
    std::string text;
    bool anyPair = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] < FirstShift) {
            text += Alphabet[data[i]];
            continue;
        }
        if (data[i] >= StartStop || i + 1 == data.size()) return std::nullopt;
        const std::optional<char> character = FullAsciiPair(ShiftsAsCode39[data[i] - FirstShift], Alphabet[data[i + 1]]);
        if (!character) return std::nullopt;
        text += *character;
        anyPair = true;
        ++i;
    }
    if (!anyPair) return std::nullopt;
    return text;
}

namespace {

// The start, C, K and the stop, and the stop's termination bar, beside the data.
constexpr float StartChecksAndStopModules = (2 + CheckCharacters) * CharacterModules + 1;

class Code93Unit final : public SymbologyUnit {
public:
    bool AskedBy(BarcodeTypes Types) const override { return Types.Contains(BarcodeType::Code93); }

    CodeLengths Lengths(const ReaderOptions& Options) const override
    {
        return {Options.LeastLength(BarcodeType::Code93), Options.MaxLen};
    }

    std::size_t StartElements() const override { return CharacterElements; }

    std::optional<float> StartModule(const LineElements& Line, std::size_t First) const override
    {
        return code93::StartModule(Line, First);
    }

    float LongestModules(std::int32_t Most) const override
    {
        return static_cast<float>(Most) * CharacterModules + StartChecksAndStopModules;
    }

    std::optional<LineCode> ReadLine(const LineElements& Line, std::size_t First, CodeLengths Lengths) const override
    {
        const std::optional<LineSymbol> symbol = code93::ReadLine(Line, First, static_cast<std::size_t>(Lengths.Most));
        if (!symbol || symbol->Values.size() < static_cast<std::size_t>(Lengths.Least) + CheckCharacters)
            return std::nullopt;
        LineCode code{BarcodeType::Code93, Data(symbol->Values), true, symbol->First, symbol->Last,
                      Characters(symbol->Values), {}, {}};
        if (std::optional<std::string> ascii = FullAscii(symbol->Values)) code.Readings.push_back({"ascii", std::move(*ascii)});
        return code;
    }

    std::optional<LineCode> AsAsked(LineCode Code, BarcodeTypes Types) const override
    {
        if (!Types.Contains(BarcodeType::Code93)) return std::nullopt;
        return Code;
    }
};

} // namespace

const SymbologyUnit& Unit()
{
    static const Code93Unit unit;
    return unit;
}

} // namespace quintrel::code93
