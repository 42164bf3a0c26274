/*
 * Builds the edge list behind a LineElements from a band's runs or a thresholded profile, then
 * adjusts it for open ends or mirrors it. Edges are running positions, element i spans edges_[i]
 * to edges_[i + 1], and firstIsBar_ alone decides which elements are bars, so each step keeps bars
 * and spaces alternating.
 */
#include "RobustElements.h"

#include <cstdlib>

namespace quintrel {

LineElements LineElements::FromRuns(const RunList& Runs)
{
    LineElements line;
    if (Runs.empty()) return line;
    line.firstIsBar_ = Runs.front() > 0;
    line.edges_.reserve(Runs.size() + 1);
    float column = 0;
    line.edges_.push_back(column);
    for (const std::int32_t run : Runs) {
        column += static_cast<float>(std::abs(run));
        line.edges_.push_back(column);
    }
    return line;
}

LineElements LineElements::FromProfile(std::span<const float> Profile, float Threshold)
{
    LineElements line;
    if (Profile.empty()) return line;
    bool bar = Profile[0] >= Threshold;
    line.firstIsBar_ = bar;
    line.edges_.push_back(0);
    for (std::size_t i = 1; i < Profile.size(); ++i) {
        const bool next = Profile[i] >= Threshold;
        if (next == bar) continue;
        // Linear between the sample centres i - 0.5 and i + 0.5.
        const float before = Profile[i - 1];
        const float after = Profile[i];
        // The two samples lie on opposite sides of Threshold, so they differ and the division
        // holds: before 0.8, after 0.2, Threshold 0.5, i 3 gives 2.5 + 0.3 / 0.6 = 3.0.
        line.edges_.push_back(static_cast<float>(i) - 0.5f + (before - Threshold) / (before - after));
        bar = next;
    }
    line.edges_.push_back(static_cast<float>(Profile.size()));
    return line;
}

void LineElements::OpenEnds(bool AtBegin, bool AtEnd)
{
    if (Size() == 0) return;
    if (AtBegin && IsBar(0)) {
        // Repeating the first edge puts a space of no width before the bar, so element 0 becomes
        // the open space and the parity flips.
        edges_.insert(edges_.begin(), edges_.front());
        firstIsBar_ = false;
    }
    if (AtEnd && IsBar(Size() - 1)) edges_.push_back(edges_.back());
    openBegin_ = openBegin_ || AtBegin;
    openEnd_ = openEnd_ || AtEnd;
}

LineElements LineElements::Reversed() const
{
    LineElements line;
    if (Size() == 0) return line;
    const float length = Length();
    // The old last element comes first, and the open ends swap with it.
    line.firstIsBar_ = IsBar(Size() - 1);
    line.openBegin_ = openEnd_;
    line.openEnd_ = openBegin_;
    line.edges_.reserve(edges_.size());
    for (auto edge = edges_.rbegin(); edge != edges_.rend(); ++edge) line.edges_.push_back(length - *edge);
    return line;
}

} // namespace quintrel
