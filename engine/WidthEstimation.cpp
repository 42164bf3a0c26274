#include "WidthEstimation.h"

#include <algorithm>

namespace quintrel {

namespace {

constexpr std::int32_t HistogramBins = 64;
constexpr std::int32_t WidestBin = HistogramBins - 1;
constexpr std::int32_t NarrowSearchEnd = 31;

using Bins = std::array<std::int32_t, HistogramBins>;

// Scores grow as products of counts and wrap at 32 bits; a wrapped value stays in play
// as the signed number it became.
constexpr std::int32_t WrapAdd(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

constexpr std::int32_t WrapMul(std::int32_t A, std::int32_t B)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) * static_cast<std::uint32_t>(B));
}

constexpr std::uint32_t Magnitude(std::int32_t Run)
{
    const auto Bits = static_cast<std::uint32_t>(Run);
    return Run < 0 ? 0u - Bits : Bits;
}

constexpr bool IsNoiseRun(std::int32_t Run) { return Run > -2 && Run < 2; }

// Hands each merged value to Emit, so the estimator can count them without building the list.
// A slot closes only on a regular run; what is still open when the input ends is dropped.
template <typename Sink>
void ForEachMergedRun(const std::int32_t* Runs, std::int32_t RunCount, Sink&& Emit)
{
    const std::size_t Count = RunCount > 0 ? static_cast<std::size_t>(RunCount) : 0;
    std::int32_t OpenSlot = 0;
    for (std::size_t i = 0; i < Count;) {
        if (IsNoiseRun(Runs[i])) {
            if (i + 1 < Count)
                OpenSlot = WrapAdd(OpenSlot, Runs[i + 1]);
            i += 2;
        } else {
            Emit(WrapAdd(OpenSlot, Runs[i]));
            OpenSlot = 0;
            ++i;
        }
    }
}

// Widths of 0 or beyond the last bin land in bin 0, which nothing reads.
Bins CountWidths(const std::int32_t* Runs, std::int32_t RunCount)
{
    Bins H{};
    ForEachMergedRun(Runs, RunCount, [&H](std::int32_t Merged) {
        const std::uint32_t Width = Magnitude(Merged);
        ++H[Width <= static_cast<std::uint32_t>(WidestBin) ? Width : 0];
    });
    return H;
}

// Rewards a width whose next wider neighbour also occurs; ascending, so H[c + 1] is still a count.
void SmoothWithNeighbours(Bins& H)
{
    for (std::int32_t c = 1; c < WidestBin; ++c)
        H[c] = WrapAdd(H[c], WrapMul(H[c], H[c + 1]));
}

// Round c pairs width c with Ratio x c, and the wide width FirstWide - 1 + c with its
// Ratio-th part, whose own count grows by the product.
struct RatioPass {
    std::int32_t Ratio;
    std::int32_t Rounds;
    std::int32_t FirstWide;
};
constexpr RatioPass RatioPasses[] = {{2, 31, 32}, {3, 21, 43}};

// The update of H[Low] goes into the histogram itself: every later read of H sees it.
void ScoreRatio(Bins& H, Bins& G, const RatioPass& Pass)
{
    for (std::int32_t c = 1; c <= Pass.Rounds; ++c) {
        const std::int32_t Multiple = Pass.Ratio * c;
        const std::int32_t t = WrapMul(H[c], H[Multiple]);
        G[c] = WrapAdd(G[c], t);
        G[Multiple] = WrapAdd(G[Multiple], t);

        const std::int32_t Wide = Pass.FirstWide - 1 + c;
        const std::int32_t Low = Wide / Pass.Ratio;
        const std::int32_t u = WrapMul(H[Wide], H[Low]);
        G[Wide] = WrapAdd(G[Wide], u);
        H[Low] = WrapAdd(H[Low], u);
    }
}

// The lowest of equally scoring widths wins; a score of 0 or below never does.
std::int32_t BestScoringWidth(const Bins& G, std::int32_t First, std::int32_t Last)
{
    std::int32_t Best = 1;
    std::int32_t BestScore = 0;
    for (std::int32_t c = First; c <= Last; ++c) {
        if (G[c] > BestScore) {
            BestScore = G[c];
            Best = c;
        }
    }
    return Best;
}

// 1.5 x NarrowWidth, a half going to the even neighbour.
constexpr std::int32_t WideRangeStart(std::int32_t NarrowWidth)
{
    const std::int32_t Half = 3 * NarrowWidth / 2;
    const bool Tie = (3 * NarrowWidth) % 2 != 0;
    return Tie && Half % 2 != 0 ? Half + 1 : Half;
}

constexpr std::int32_t WideRangeEnd(std::int32_t NarrowWidth) { return std::min(4 * NarrowWidth, WidestBin); }

} // namespace

void MergeNoiseRuns(const std::int32_t* Runs, std::int32_t RunCount, std::vector<std::int32_t>& MergedRuns)
{
    MergedRuns.clear();
    MergedRuns.reserve(RunCount > 0 ? static_cast<std::size_t>(RunCount) : 0);
    ForEachMergedRun(Runs, RunCount, [&MergedRuns](std::int32_t Merged) { MergedRuns.push_back(Merged); });
}

WidthEstimate EstimateWidths(const std::int32_t* Runs, std::int32_t RunCount)
{
    WidthEstimate E;
    Bins& H = E.WidthHistogram;
    Bins& G = E.WidthScore;

    H = CountWidths(Runs, RunCount);
    SmoothWithNeighbours(H);
    G = H;
    for (const RatioPass& Pass : RatioPasses)
        ScoreRatio(H, G, Pass);

    E.NarrowWidth = BestScoringWidth(G, 1, NarrowSearchEnd);
    E.WideWidth = BestScoringWidth(G, WideRangeStart(E.NarrowWidth), WideRangeEnd(E.NarrowWidth));
    E.WideThreshold = E.NarrowWidth + (E.WideWidth - E.NarrowWidth) / 2;
    return E;
}

std::int32_t EstimateWideThreshold(const std::int32_t* Runs, std::int32_t RunCount)
{
    return EstimateWidths(Runs, RunCount).WideThreshold;
}

} // namespace quintrel
