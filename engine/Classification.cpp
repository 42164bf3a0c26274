#include "Classification.h"

namespace quintrel {

namespace {

// Widths and thresholds are compared in 64 bits, where 4 x WideThreshold cannot overflow.
// The code is computed rather than chosen by branches: the widths of a band of print
// follow no pattern that a branch could learn. An extra-wide element is wide as well.
constexpr std::uint8_t ClassOf(bool Bar, std::int64_t Width, std::int64_t Narrow, std::int64_t Wide)
{
    const bool ExtraWide = Width > Wide;
    const bool WideOrMore = ExtraWide | (Width > Narrow);
    return static_cast<std::uint8_t>(ecNarrowBar - 2 * WideOrMore - 2 * ExtraWide + !Bar);
}

} // namespace

void ClassifyElements(const std::int32_t* Runs, std::int32_t RunCount, std::vector<std::uint8_t>& Classes,
                      std::int32_t WideThreshold, std::vector<std::int32_t>& ElementOffsets)
{
    const std::size_t Count = RunCount > 0 ? static_cast<std::size_t>(RunCount) : 0;
    Classes.resize(Count);
    ElementOffsets.resize(Count);

    const std::int64_t Narrow = WideThreshold;
    const std::int64_t Wide = 4 * Narrow;
    // The widths add up to the image's width, so the column fits; it wraps rather than overflows.
    std::uint32_t Column = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::int32_t Run = Runs[i];
        const std::int64_t Width = Run < 0 ? -static_cast<std::int64_t>(Run) : Run;
        Classes[i] = ClassOf(Run > 0, Width, Narrow, Wide);
        ElementOffsets[i] = static_cast<std::int32_t>(Column);
        Column += static_cast<std::uint32_t>(Width);
    }
}

} // namespace quintrel
