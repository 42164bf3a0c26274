#include "symbologies/Ean.h"

#include "symbologies/Gs1.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace quintrel::ean {
namespace {

// Set L's widths of digits 0 to 9; R has the same, G the same reversed.
constexpr std::array<std::array<std::uint8_t, DigitElements>, 10> LWidths = {{
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
    {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},
}};

// Which of the six left digits of an EAN-13 are in set G, first digit on the highest bit,
// for each leading digit 0 to 9.
constexpr std::array<std::uint8_t, 10> LeadingDigitParities = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};
// The same for a UPC-E of number system 0, for each check digit; number system 1 takes the
// opposite sets. A 5-digit add-on's check digit chooses its sets by the same table less the
// leading bit.
constexpr std::array<std::uint8_t, 10> CheckDigitParities = {0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25};
constexpr std::uint8_t AllOfSix = 0x3F;

constexpr std::array<std::uint8_t, 3> NormalGuard = {1, 1, 1};
// The digits after a start guard that make it one worth a robust read: an EAN-8's left
// half, which every layout has at least.
constexpr std::size_t GuardedDigits = 4;
constexpr float LeastGuardedModule = 1.5f;
constexpr std::array<std::uint8_t, 5> MiddleGuard = {1, 1, 1, 1, 1};
constexpr std::array<std::uint8_t, 6> UpcEEndGuard = {1, 1, 1, 1, 1, 1};
constexpr std::array<std::uint8_t, 3> AddOnGuard = {1, 1, 2};
constexpr std::array<std::uint8_t, 2> AddOnDelineator = {1, 1};

// Edge-to-similar-edge distances are whole modules as printed: a digit is taken when each of
// its two lies within half a module of its pattern's, and the next pattern fits clearly
// worse, so that a distance near halfway decides nothing.
constexpr float MostDistanceError = 0.5f;
constexpr float LeastFitMargin = 0.15f;
// 1 and 7, 2 and 8 differ by two modules of bar: their bars must fall clearly nearer one.
constexpr float MostBarError = 0.75f;
// A digit may be this much wider or narrower than seven of the code's modules so far.
constexpr float MostScaleChange = 1.3f;
// How far the module width moves towards each digit's own.
constexpr float FollowWeight = 0.3f;
// Quiet zones are 7 to 11 modules as printed; a crop may take some. Measured with the bar
// beside them, so that ink spread cancels.
constexpr float LeastQuietModules = 5;
// The space between a symbol and its add-on: 7 to 12 modules as printed.
constexpr float LeastAddOnGap = 6;
constexpr float MostAddOnGap = 13;

struct Layout {
    Type Kind;
    std::size_t LeftDigits;
    std::size_t RightDigits;  // none in UPC-E, which has no middle guard
};
constexpr std::array<Layout, 3> Layouts = {{{Type::Ean13, 6, 6}, {Type::Ean8, 4, 4}, {Type::UpcE, 6, 0}}};

struct DigitFit {
    std::uint8_t Digit = 0;
    Set Which = Set::L;
    float Width = 0;  // the digit's four elements, in pixels
};

// What the start guard tells about the code.
struct Scale {
    float Module = 0;  // in pixels, followed along the code
    float Spread = 0;  // how much wider than printed a bar is, in pixels; negative for erosion
};

std::array<std::uint8_t, DigitElements> Widths(Set Which, std::uint8_t Digit)
{
    std::array<std::uint8_t, DigitElements> widths = LWidths.at(Digit);
    if (Which == Set::G) std::swap(widths[0], widths[3]), std::swap(widths[1], widths[2]);
    return widths;
}

// Whether the elements from First on, the first a bar when FirstIsBar, have the distances of
// Pattern at the module width Module.
bool GuardFits(const LineElements& Line, std::size_t First, std::span<const std::uint8_t> Pattern, bool FirstIsBar,
               float Module)
{
    if (First + Pattern.size() > Line.Size() || Line.IsBar(First) != FirstIsBar) return false;
    for (std::size_t j = 0; j + 1 < Pattern.size(); ++j) {
        const float distance = (Line.Width(First + j) + Line.Width(First + j + 1)) / Module;
        if (std::abs(distance - static_cast<float>(Pattern[j] + Pattern[j + 1])) > MostDistanceError) return false;
    }
    return true;
}

// Whether the space Space and the bar Bar of BarModules beside it span at least Least modules of quiet zone.
bool QuietZoneBeside(const LineElements& Line, std::size_t Space, std::size_t Bar, float BarModules, float Module,
                     float Least = LeastQuietModules)
{
    return Space < Line.Size() && Bar < Line.Size() && !Line.IsBar(Space) && Line.Width(Space) + Line.Width(Bar) >= (Least + BarModules) * Module;
}

// The digit of the four elements from First on: of sets L and G on the left half, R on the right.
std::optional<DigitFit> FitDigit(const LineElements& Line, std::size_t First, const Scale& Code, bool LeftHalf)
{
    if (First + DigitElements > Line.Size() || Line.IsBar(First) == LeftHalf) return std::nullopt;
    const float width = Line.Begin(First + DigitElements) - Line.Begin(First);
    if (width <= 0) return std::nullopt;
    const float scale = width / (DigitModules * Code.Module);
    if (scale > MostScaleChange || scale * MostScaleChange < 1) return std::nullopt;
    const float first = (Line.Width(First) + Line.Width(First + 1)) * DigitModules / width;
    const float second = (Line.Width(First + 1) + Line.Width(First + 2)) * DigitModules / width;
    const std::array<Set, 2> sets = LeftHalf ? std::array{Set::L, Set::G} : std::array{Set::R, Set::R};
    float best = std::numeric_limits<float>::max();
    float runnerUp = best;
    std::array<int, 2> bestDistances{};
    for (std::size_t s = 0; s < (LeftHalf ? 2 : 1); ++s)
        for (std::uint8_t digit = 0; digit < 10; ++digit) {
            const auto p = Widths(sets[s], digit);
            const std::array<int, 2> distances = {p[0] + p[1], p[1] + p[2]};
            if (distances == bestDistances) continue;  // 1 and 7, 2 and 8: told apart below
            const float error = (first - distances[0]) * (first - distances[0]) + (second - distances[1]) * (second - distances[1]);
            if (error < best) {
                runnerUp = best;
                best = error;
                bestDistances = distances;
            } else if (error < runnerUp) {
                runnerUp = error;
            }
        }
    if (std::abs(first - bestDistances[0]) > MostDistanceError || std::abs(second - bestDistances[1]) > MostDistanceError ||
        runnerUp - best < LeastFitMargin)
        return std::nullopt;
    // The bars are the second and fourth elements in sets L and G, the first and third in R.
    const std::size_t firstBar = LeftHalf ? First + 1 : First;
    const float bars = (Line.Width(firstBar) + Line.Width(firstBar + 2) - 2 * Code.Spread) * DigitModules / width;
    std::optional<DigitFit> fit;
    float barError = MostBarError;
    for (std::size_t s = 0; s < (LeftHalf ? 2 : 1); ++s)
        for (std::uint8_t digit = 0; digit < 10; ++digit) {
            const auto p = Widths(sets[s], digit);
            if (std::array<int, 2>{p[0] + p[1], p[1] + p[2]} != bestDistances) continue;
            const float error = std::abs(bars - static_cast<float>(LeftHalf ? p[1] + p[3] : p[0] + p[2]));
            if (error < barError) {
                barError = error;
                fit = DigitFit{digit, sets[s], width};
            }
        }
    return fit;
}

// The digits from First on, each of them in set L or G, or of set R when not LeftHalf; the
// bit of each in set G in Parity, the first digit's highest.
std::optional<std::string> ReadDigits(const LineElements& Line, std::size_t First, std::size_t Count, Scale& Code,
                                      bool LeftHalf, std::uint8_t& Parity)
{
    std::string digits;
    Parity = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::optional<DigitFit> fit = FitDigit(Line, First + i * DigitElements, Code, LeftHalf);
        if (!fit) return std::nullopt;
        digits += static_cast<char>('0' + fit->Digit);
        Parity = static_cast<std::uint8_t>(Parity << 1 | (fit->Which == Set::G ? 1 : 0));
        Code.Module += FollowWeight * (fit->Width / DigitModules - Code.Module);
    }
    return digits;
}

// The digit whose entry in Parities is Parity.
std::optional<std::uint8_t> DigitOfParity(const std::array<std::uint8_t, 10>& Parities, std::uint8_t Parity)
{
    for (std::uint8_t digit = 0; digit < 10; ++digit)
        if (Parities[digit] == Parity) return digit;
    return std::nullopt;
}

// The digits a layout's symbol carries, from First (its start guard) to Last (its end guard's last bar).
std::optional<std::string> ReadSymbol(const LineElements& Line, std::size_t First, Scale Code, const Layout& Shape,
                                      std::size_t& Last)
{
    std::size_t at = First + NormalGuard.size();
    std::uint8_t parity = 0;
    std::optional<std::string> digits = ReadDigits(Line, at, Shape.LeftDigits, Code, true, parity);
    if (!digits) return std::nullopt;
    at += Shape.LeftDigits * DigitElements;
    if (Shape.Kind == Type::UpcE) {
        if (!GuardFits(Line, at, UpcEEndGuard, false, Code.Module)) return std::nullopt;
        Last = at + UpcEEndGuard.size() - 1;
        std::optional<std::uint8_t> check = DigitOfParity(CheckDigitParities, parity);
        char system = '0';
        if (!check) {
            check = DigitOfParity(CheckDigitParities, parity ^ AllOfSix);
            system = '1';
        }
        if (!check) return std::nullopt;
        std::string upcE = system + *digits + static_cast<char>('0' + *check);
        if (!gs1::CheckDigitHolds(ExpandUpcE(upcE))) return std::nullopt;
        return upcE;
    }
    if (!GuardFits(Line, at, MiddleGuard, false, Code.Module)) return std::nullopt;
    at += MiddleGuard.size();
    std::uint8_t rightParity = 0;
    const std::optional<std::string> right = ReadDigits(Line, at, Shape.RightDigits, Code, false, rightParity);
    if (!right) return std::nullopt;
    at += Shape.RightDigits * DigitElements;
    if (!GuardFits(Line, at, NormalGuard, true, Code.Module)) return std::nullopt;
    Last = at + NormalGuard.size() - 1;
    if (Shape.Kind == Type::Ean8) {
        if (parity != 0) return std::nullopt;
        *digits += *right;
    } else {
        const std::optional<std::uint8_t> leading = DigitOfParity(LeadingDigitParities, parity);
        if (!leading) return std::nullopt;
        *digits = static_cast<char>('0' + *leading) + *digits + *right;
    }
    if (!gs1::CheckDigitHolds(*digits)) return std::nullopt;
    return digits;
}

// The 2- or 5-digit add-on whose guard begins at element First, with its quiet zone after it.
std::optional<std::string> ReadAddOn(const LineElements& Line, std::size_t First, std::size_t Count, Scale Code,
                                     std::size_t& Last)
{
    if (!GuardFits(Line, First, AddOnGuard, true, Code.Module)) return std::nullopt;
    std::string digits;
    std::uint8_t parity = 0;
    std::size_t at = First + AddOnGuard.size();
    for (std::size_t i = 0; i < Count; ++i) {
        if (i > 0) {
            if (!GuardFits(Line, at, AddOnDelineator, false, Code.Module)) return std::nullopt;
            at += AddOnDelineator.size();
        }
        std::uint8_t digitParity = 0;
        const std::optional<std::string> digit = ReadDigits(Line, at, 1, Code, true, digitParity);
        if (!digit) return std::nullopt;
        digits += *digit;
        parity = static_cast<std::uint8_t>(parity << 1 | digitParity);
        at += DigitElements;
    }
    Last = at - 1;
    const auto lastWidths = Widths(parity & 1 ? Set::G : Set::L, static_cast<std::uint8_t>(digits.back() - '0'));
    if (!QuietZoneBeside(Line, at, Last, lastWidths[3], Code.Module)) return std::nullopt;
    if (Count == 2) {
        if (((digits[0] - '0') * 10 + digits[1] - '0') % 4 != parity) return std::nullopt;
        return digits;
    }
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 9);
    if (CheckDigitParities[sum % 10] != (parity | 0x20)) return std::nullopt;
    return digits;
}

// The scale of the start guard whose first bar is First, with its quiet zone before it.
std::optional<Scale> StartScale(const LineElements& Line, std::size_t First)
{
    if (First == 0 || First + NormalGuard.size() > Line.Size() || !Line.IsBar(First)) return std::nullopt;
    // The start guard's two distances are two modules each.
    Scale code;
    code.Module = (Line.Begin(First + 2) - Line.Begin(First) + Line.End(First + 2) - Line.End(First)) / 4;
    if (code.Module <= 0 || !GuardFits(Line, First, NormalGuard, true, code.Module) ||
        !QuietZoneBeside(Line, First - 1, First, 1, code.Module))
        return std::nullopt;
    code.Spread = (Line.Width(First) + Line.Width(First + 2)) / 2 - code.Module;
    return code;
}

} // namespace

std::array<std::uint8_t, DigitElements> Pattern(Set Which, std::uint8_t Digit)
{
    return Widths(Which, Digit);
}

std::optional<float> StartModule(const LineElements& Line, std::size_t First)
{
    const std::optional<Scale> start = StartScale(Line, First);
    // At a pixel a module, speckle and dither spell digits by chance; the fast read takes
    // codes printed that small.
    if (!start || start->Module < LeastGuardedModule) return std::nullopt;
    // Three narrow elements after a space are common in print, and so is a digit's shape
    // after them: the robust read, which is costly, looks at a guard only when the digits
    // of an EAN-8's left half follow it.
    Scale code = *start;
    std::uint8_t parity = 0;
    if (!ReadDigits(Line, First + NormalGuard.size(), GuardedDigits, code, true, parity)) return std::nullopt;
    return start->Module;
}

std::optional<LineSymbol> ReadLine(const LineElements& Line, std::size_t First)
{
    const std::optional<Scale> start = StartScale(Line, First);
    if (!start) return std::nullopt;
    const Scale& code = *start;
    for (const Layout& shape : Layouts) {
        LineSymbol symbol;
        symbol.First = First;
        std::optional<std::string> digits = ReadSymbol(Line, First, code, shape, symbol.Last);
        if (!digits) continue;
        const std::size_t gap = symbol.Last + 1;
        if (!QuietZoneBeside(Line, gap, symbol.Last, 1, code.Module)) continue;
        symbol.Kind = shape.Kind == Type::Ean13 && digits->front() == '0' ? Type::UpcA : shape.Kind;
        symbol.Digits = std::move(*digits);
        // The add-on's guard bar is one module.
        if (QuietZoneBeside(Line, gap, gap + 1, 1, code.Module, LeastAddOnGap) &&
            !QuietZoneBeside(Line, gap, gap + 1, 1, code.Module, MostAddOnGap))
            for (const std::size_t count : {5, 2}) {
                std::size_t last = 0;
                if (std::optional<std::string> addOn = ReadAddOn(Line, gap + 1, count, code, last)) {
                    symbol.AddOn = std::move(*addOn);
                    symbol.Last = last;
                    break;
                }
            }
        return symbol;
    }
    return std::nullopt;
}

std::string Data(const LineSymbol& Symbol)
{
    const std::string digits = Symbol.Kind == Type::UpcA ? Symbol.Digits.substr(1) : Symbol.Digits;
    return Symbol.AddOn.empty() ? digits : digits + ' ' + Symbol.AddOn;
}

std::string Raw(const LineSymbol& Symbol)
{
    return Symbol.AddOn.empty() ? Symbol.Digits : Symbol.Digits + ' ' + Symbol.AddOn;
}

std::string ExpandUpcE(std::string_view Digits)
{
    if (Digits.size() != 8) return {};
    const std::string_view d = Digits.substr(1, 6);
    std::string expanded(1, Digits[0]);
    switch (d[5]) {
    case '0':
    case '1':
    case '2': expanded += std::string(d.substr(0, 2)) + d[5] + "0000" + std::string(d.substr(2, 3)); break;
    case '3': expanded += std::string(d.substr(0, 3)) + "00000" + std::string(d.substr(3, 2)); break;
    case '4': expanded += std::string(d.substr(0, 4)) + "00000" + d[4]; break;
    default: expanded += std::string(d.substr(0, 5)) + "0000" + d[5]; break;
    }
    return expanded + Digits[7];
}

namespace {

// The widest symbol: an EAN-13's 95 modules, the widest gap before an add-on and a 5-digit
// add-on's 47.
constexpr float LongestSymbolModules = 95 + MostAddOnGap + 47;

BarcodeType BarsOf(Type Kind)
{
    switch (Kind) {
    case Type::Ean8: return BarcodeType::Ean8;
    case Type::UpcA: return BarcodeType::UpcA;
    case Type::UpcE: return BarcodeType::UpcE;
    case Type::Ean13: break;
    }
    return BarcodeType::Ean13;
}

class EanUnit final : public SymbologyUnit {
public:
    bool AskedBy(BarcodeTypes Types) const override
    {
        return Types.Contains(BarcodeType::Ean13) || Types.Contains(BarcodeType::Ean8) ||
               Types.Contains(BarcodeType::UpcA) || Types.Contains(BarcodeType::UpcE);
    }

    CodeLengths Lengths(const ReaderOptions& Options) const override
    {
        return {Options.LeastLength(BarcodeType::Ean13), Options.MaxLen};
    }

    // The start guard and the digits StartModule reads: three narrow elements alone are too
    // few bars for the robust read to trace the code's height by.
    std::size_t StartElements() const override { return NormalGuard.size() + GuardedDigits * DigitElements; }

    std::optional<float> StartModule(const LineElements& Line, std::size_t First) const override
    {
        return ean::StartModule(Line, First);
    }

    float LongestModules(std::int32_t) const override { return LongestSymbolModules; }

    std::optional<LineCode> ReadLine(const LineElements& Line, std::size_t First, CodeLengths Lengths) const override
    {
        const std::optional<LineSymbol> symbol = ean::ReadLine(Line, First);
        if (!symbol) return std::nullopt;
        // The lengths bound the symbol's own digits as its type gives them, the add-on left out.
        const std::size_t digits = symbol->Digits.size() - (symbol->Kind == Type::UpcA ? 1 : 0);
        if (digits < static_cast<std::size_t>(Lengths.Least) || digits > static_cast<std::size_t>(Lengths.Most))
            return std::nullopt;
        LineCode code{BarsOf(symbol->Kind), Data(*symbol), true, symbol->First, symbol->Last, Raw(*symbol), {}, {}};
        if (symbol->Kind == Type::UpcE) code.Readings.push_back({"upca", ExpandUpcE(symbol->Digits)});
        if (!symbol->AddOn.empty()) code.Readings.push_back({"addon", symbol->AddOn});
        return code;
    }

    std::optional<LineCode> AsAsked(LineCode Code, BarcodeTypes Types) const override
    {
        if (Types.Contains(Code.Bars)) return Code;
        if (Code.Bars == BarcodeType::UpcA && Types.Contains(BarcodeType::Ean13)) {
            Code.Bars = BarcodeType::Ean13;
            Code.Text = '0' + Code.Text;
            return Code;
        }
        if (Code.Bars == BarcodeType::UpcE && Types.Contains(BarcodeType::UpcA)) {
            Code.Bars = BarcodeType::UpcA;
            const auto reading = [&](std::string_view Name) {
                const auto found = std::ranges::find(Code.Readings, Name, &Reading::Name);
                return found == Code.Readings.end() ? std::string() : found->Text;
            };
            const std::string addOn = reading("addon");
            Code.Text = reading("upca") + (addOn.empty() ? "" : " " + addOn);
            return Code;
        }
        return std::nullopt;
    }
};

} // namespace

const SymbologyUnit& Unit()
{
    static const EanUnit unit;
    return unit;
}

} // namespace quintrel::ean
