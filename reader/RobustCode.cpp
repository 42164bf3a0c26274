#include "RobustCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quintrel {
namespace {

// Paper sampled beyond each end of a code, in narrow widths: its quiet zone and a little.
constexpr float MarginModules = 12;
// The first reads of a tilt use up to seven lines over this share of the bars' height
// about their middle: apart enough that rough edges differ from one to the next, near
// enough the middle that a tilt not quite right keeps them on the bars.
constexpr float MiddleShare = 0.3f;
constexpr std::int32_t MiddleLinesEachSide = 3;
// The averaged lines cover this share of the bars' height, away from the ends of the
// bars where a tilt a little off would carry lines off them; seventeen lines at most.
constexpr float CoveredShare = 0.8f;
constexpr std::int32_t CoveringLinesEachSide = 8;
// Tilts tried around the traced one, in steps that move the far end of the code by a
// quarter of the bars' height, up to a bars' height either way: bars a dozen rows tall
// give their tilt to a few hundredths; the traced tilt first.
constexpr std::array<std::int32_t, 9> TiltSteps = {0, 1, -1, 2, -2, 3, -3, 4, -4};
constexpr float LeastTiltStep = 0.001f;
constexpr float MostRatio = 3.6f;

// The widest a code of these widths can be, quiet zones left out.
float LongestCode(const GuardHit& Hit, CodeLengths Lengths)
{
    const Guard Kind = Hit.Kind;
    const ElementWidths& Widths = Hit.Widths;
    if (Hit.Unit != nullptr) return Hit.Unit->LongestModules(Lengths.Most) * Widths.Module();
    const float ratio = std::min(Widths.Ratio(), MostRatio);
    const auto characters = static_cast<float>(Lengths.Most);
    // Code 39: start, characters and stop, each three wide and six narrow and a gap.
    if (IsCode39(Kind)) return (characters + 2) * (3 * ratio + 7) * Widths.Module();
    // Interleaved 2 of 5: start, pairs of two wide and three narrow bars and as many
    // spaces, stop.
    const float pairs = std::ceil(characters / 2);
    return (4 + pairs * 2 * (2 * ratio + 3) + ratio + 2) * Widths.Module();
}

// Where the lines of a read lie: through a pivot at a tilt, from one step along them to another.
struct LinesPlace {
    float PivotX = 0;
    float PivotY = 0;
    float Slope = 0;  // columns the bars move to the right for each row down
    std::int32_t Start = 0;
    std::int32_t Length = 0;

    SlantedLines Lines(std::vector<float> Offsets) const
    {
        const float norm = std::sqrt(1 + Slope * Slope);
        SlantedLines lines;
        lines.OriginX = PivotX;
        lines.OriginY = PivotY;
        lines.AlongX = 1 / norm;
        lines.AlongY = -Slope / norm;
        lines.AcrossX = Slope / norm;
        lines.AcrossY = 1 / norm;
        lines.Start = Start;
        lines.Length = Length;
        lines.Offsets = std::move(Offsets);
        return lines;
    }

    // The steps cut to those whose middle line lies inside the frame: beyond it there is only paper.
    LinesPlace Inside(const FramePixels& Frame) const
    {
        const SlantedLines lines = Lines({});
        float first = static_cast<float>(Start);
        float last = static_cast<float>(Start + Length);
        const auto keep = [&](float Origin, float Step, std::int32_t Size) {
            if (Step == 0) return;
            const float a = -Origin / Step;
            const float b = (static_cast<float>(Size) - Origin) / Step;
            first = std::max(first, std::min(a, b));
            last = std::min(last, std::max(a, b));
        };
        keep(lines.OriginX, lines.AlongX, Frame.Width());
        keep(lines.OriginY, lines.AlongY, Frame.Height());
        // Lines wholly outside keep no step.
        first = std::clamp(first, static_cast<float>(Start), static_cast<float>(Start + Length));
        last = std::clamp(last, first, static_cast<float>(Start + Length));
        LinesPlace inside = *this;
        inside.Start = static_cast<std::int32_t>(std::floor(first));
        inside.Length = std::max(0, static_cast<std::int32_t>(std::ceil(last)) - inside.Start);
        return inside;
    }

    // Whether the middle line leaves the frame through its left or right border a step
    // before its first step, or after its last: a border across the code's bars. Leaving
    // through the top or the bottom, the line has left the bars, and what is beyond is
    // no quiet zone.
    std::pair<bool, bool> AtBorder(const FramePixels& Frame) const
    {
        const SlantedLines lines = Lines({});
        const auto outside = [&](float Along) {
            const float x = lines.OriginX + Along * lines.AlongX;
            const float y = lines.OriginY + Along * lines.AlongY;
            return (x < 0 || x >= static_cast<float>(Frame.Width())) && y >= 0 && y < static_cast<float>(Frame.Height());
        };
        return {outside(static_cast<float>(Start) - 1), outside(static_cast<float>(Start + Length) + 1)};
    }
};

// A code read along lines, and where its bars begin and end, in steps along the lines.
struct LinesRead {
    LineCode Code;
    float Begin = 0;
    float End = 0;
    float Threshold = 0;  // the level that parted ink from paper in the profile
};

// The code of the guard's symbology whose start is at element First.
std::optional<LineCode> ReadCodeAt(const GuardHit& Hit, const LineElements& Line, std::size_t First, CodeLengths Lengths)
{
    if (Hit.Unit != nullptr) return Hit.Unit->ReadLine(Line, First, Lengths);
    return IsCode39(Hit.Kind) ? ReadCode39Line(Line, First, Lengths) : ReadI2of5Line(Line, First, Lengths);
}

// The first code of the symbology in the profile of the lines of Place.
std::optional<LinesRead> ReadProfile(const FramePixels& Frame, std::span<const float> Profile, const LinesPlace& Place,
                                     const GuardHit& Hit, CodeLengths Lengths)
{
    const float threshold = InkThreshold(Profile, Frame.HasGrey());
    const std::pair<bool, bool> border = Place.AtBorder(Frame);
    const auto read = [&](std::span<const float> Levels, float Level) -> std::optional<LinesRead> {
        LineElements line = LineElements::FromProfile(Levels, Level);
        line.OpenEnds(border.first, border.second);
        for (std::size_t first = 1; first < line.Size(); ++first) {
            if (!line.IsBar(first)) continue;
            const std::optional<LineCode> code = ReadCodeAt(Hit, line, first, Lengths);
            if (code)
                return LinesRead{*code, static_cast<float>(Place.Start) + line.Begin(code->First),
                                 static_cast<float>(Place.Start) + line.End(code->Last), threshold};
        }
        return std::nullopt;
    };
    std::optional<LinesRead> found = read(Profile, threshold);
    if (found || !Frame.HasGrey()) return found;
    // Uneven light moves paper and ink along the code, and one level for the whole line
    // takes paper in the shade for ink: the grey levels against the ink around each
    // sample then. Not first, since a label's darker surroundings become ink that way and
    // cut its quiet zones short.
    std::vector<float> centred(Profile.begin(), Profile.end());
    CentreOnLocalInk(centred);
    return read(centred, 0);
}

// Offsets of lines evenly over -Reach..Reach in order, a pixel apart at least, at most
// 2 EachSide + 1 of them.
std::vector<float> OffsetsOver(float Reach, std::int32_t EachSide)
{
    const std::int32_t side = std::clamp(static_cast<std::int32_t>(Reach), 0, EachSide);
    if (side == 0) return {0};
    std::vector<float> offsets;
    for (std::int32_t i = -side; i <= side; ++i) offsets.push_back(Reach * static_cast<float>(i) / static_cast<float>(side));
    return offsets;
}

bool WithAddOn(const LinesRead& Longer, const LinesRead& Shorter)
{
    return quintrel::WithAddOn(Longer.Code.Text, Longer.Code.Readings, Shorter.Code.Text);
}

// A code read over a set of lines averaged, and over halves of them split two ways:
// every other line, so that each half spans the bars' height, and the upper lines apart
// from the lower, so that each half is apart from the other's rough edges.
struct SplitRead {
    std::optional<LinesRead> All;
    std::array<std::optional<LinesRead>, 4> Halves;  // even lines, odd lines, upper lines, lower lines

    // The read that two sets of lines share, none reading otherwise: the whole and a half,
    // or both halves of one split. A read whose check character holds needs no second set:
    // its check catches a character read wrong as a second set would.
    const LinesRead* Confirmed() const
    {
        const LinesRead* first = All ? &*All : nullptr;
        for (const std::optional<LinesRead>& half : Halves)
            if (half && first == nullptr) first = &*half;
        if (first == nullptr) return nullptr;
        const auto same = [&](const std::optional<LinesRead>& Read) {
            return Read && (Read->Code.Text == first->Code.Text || WithAddOn(*Read, *first) || WithAddOn(*first, *Read));
        };
        if (All && !same(All)) return nullptr;
        for (const std::optional<LinesRead>& half : Halves)
            if (half && !same(half)) return nullptr;
        const bool halvesAgree = (same(Halves[0]) && same(Halves[1])) || (same(Halves[2]) && same(Halves[3]));
        const bool wholeAndHalf = All && std::any_of(Halves.begin(), Halves.end(), same);
        if (!halvesAgree && !wholeAndHalf && !first->Code.CheckValid) return nullptr;
        // Lines that crossed an add-on's bars read the symbol whole.
        const LinesRead* whole = first;
        for (const std::optional<LinesRead>* read : {&All, &Halves[0], &Halves[1], &Halves[2], &Halves[3]})
            if (*read && WithAddOn(**read, *whole)) whole = &**read;
        return whole;
    }
};

SplitRead ReadSplit(const FramePixels& Frame, const LinesPlace& Place, std::span<const float> Offsets, const GuardHit& Hit,
                    CodeLengths Lengths)
{
    // Quarters: even upper, odd upper, even lower, odd lower lines.
    std::array<std::vector<float>, 4> quarters;
    for (std::size_t i = 0; i < Offsets.size(); ++i) quarters[i % 2 + (2 * i < Offsets.size() ? 0 : 2)].push_back(Offsets[i]);
    std::array<std::vector<float>, 4> sums;
    for (std::size_t q = 0; q < 4; ++q) {
        const auto lines = static_cast<float>(quarters[q].size());
        SampleLines(Frame, Place.Lines(std::move(quarters[q])), sums[q]);
        for (float& sample : sums[q]) sample *= lines;
    }
    const auto mean = [&](std::initializer_list<std::size_t> Parts, std::size_t Lines) {
        std::vector<float> profile(sums[0].size(), 0.0f);
        for (const std::size_t part : Parts)
            for (std::size_t i = 0; i < profile.size(); ++i) profile[i] += sums[part][i];
        for (float& sample : profile) sample /= static_cast<float>(std::max<std::size_t>(Lines, 1));
        return ReadProfile(Frame, profile, Place, Hit, Lengths);
    };
    const std::size_t upper = (Offsets.size() + 1) / 2;
    const std::size_t lower = Offsets.size() - upper;
    const std::size_t even = (Offsets.size() + 1) / 2;
    const std::size_t odd = Offsets.size() - even;
    return {mean({0, 1, 2, 3}, Offsets.size()),
            {mean({0, 2}, even), mean({1, 3}, odd), mean({0, 1}, upper), mean({2, 3}, lower)}};
}

// The first tilt around Place's whose lines through the middle of the bars read the code,
// and that read.
std::optional<std::pair<LinesPlace, LinesRead>> FindTilt(const FramePixels& Frame, const LinesPlace& Place,
                                                         float TiltStep, float Half, const GuardHit& Hit,
                                                         CodeLengths Lengths)
{
    std::vector<float> profile;
    for (const std::int32_t step : TiltSteps) {
        LinesPlace tilted = Place;
        tilted.Slope += static_cast<float>(step) * TiltStep;
        tilted = tilted.Inside(Frame);
        SampleLines(Frame, tilted.Lines(OffsetsOver(MiddleShare * Half, MiddleLinesEachSide)), profile);
        if (std::optional<LinesRead> read = ReadProfile(Frame, profile, tilted, Hit, Lengths))
            return std::pair{tilted, std::move(*read)};
    }
    return std::nullopt;
}

// The box around the bars: the code's ends along the lines, the bars' reach across.
TRect BarsBox(const FramePixels& Frame, const LinesPlace& Place, const LinesRead& Read)
{
    const SlantedLines axis = Place.Lines({});
    const BarReach reach = MeasureBarReach(Frame, axis, Read.Begin, Read.End, Read.Threshold);
    float left = axis.OriginX, top = axis.OriginY, right = left, bottom = top;
    bool first = true;
    for (const float along : {Read.Begin, Read.End})
        for (const float across : {-reach.Before, reach.After + 1}) {
            const float x = axis.OriginX + along * axis.AlongX + across * axis.AcrossX;
            const float y = axis.OriginY + along * axis.AlongY + across * axis.AcrossY;
            left = first ? x : std::min(left, x);
            right = first ? x : std::max(right, x);
            top = first ? y : std::min(top, y);
            bottom = first ? y : std::max(bottom, y);
            first = false;
        }
    return {static_cast<std::int32_t>(std::floor(left)), static_cast<std::int32_t>(std::floor(top)),
            static_cast<std::int32_t>(std::ceil(right)), static_cast<std::int32_t>(std::ceil(bottom))};
}

} // namespace

std::optional<TracedCode> ReadAtGuard(const FramePixels& Frame, const GuardHit& Hit, std::int32_t Row,
                                      const BarAxis& Axis, CodeLengths Lengths)
{
    const float margin = MarginModules * Hit.Widths.Module();
    const float longest = LongestCode(Hit, Lengths);
    // The pivot: the guard's edge on its quiet zone, halfway up the bars. The lines run
    // from the quiet zone over the longest code the guard's widths allow.
    const float centre = (Axis.Below - Axis.Above) / 2;
    const float half = (Axis.Above + Axis.Below) / 2;
    LinesPlace place;
    place.PivotX = Hit.QuietEdge + Axis.Slope * centre;
    place.PivotY = static_cast<float>(Row) + centre;
    place.Slope = Axis.Slope;
    place.Start = static_cast<std::int32_t>(AtStop(Hit.Kind) ? -(longest + margin) : -margin);
    place.Length = static_cast<std::int32_t>(longest + 2 * margin);
    place = place.Inside(Frame);
    const std::vector<float> covering = OffsetsOver(CoveredShare * half, CoveringLinesEachSide);

    // Lines near the middle of the bars find the code and its tilt, the traced one first;
    // lines over most of the bars then read it again over no more than the code and its
    // quiet zones. Where rough edges keep the few lines from reading it at any tilt, the
    // many read it at the traced tilt.
    const float tiltStep = std::max(half / 2 / longest, LeastTiltStep);
    SplitRead read;
    if (const auto tilt = FindTilt(Frame, place, tiltStep, half, Hit, Lengths)) {
        place = tilt->first;
        place.Start = static_cast<std::int32_t>(std::floor(tilt->second.Begin - margin));
        place.Length = static_cast<std::int32_t>(std::ceil(tilt->second.End + margin)) - place.Start;
        place = place.Inside(Frame);
    }
    read = ReadSplit(Frame, place, covering, Hit, Lengths);
    const LinesRead* chosen = read.Confirmed();
    if (chosen == nullptr) return std::nullopt;
    const float reach = CoveredShare * half;
    return TracedCode{chosen->Code, BarsBox(Frame, place, *chosen),
                      {static_cast<std::int32_t>(std::floor(place.PivotY - reach)),
                       static_cast<std::int32_t>(std::ceil(place.PivotY + reach))}};
}

} // namespace quintrel
