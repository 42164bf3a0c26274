#pragma once

#include "dibunit/DIB.h"

#include <cstddef>
#include <span>
#include <vector>

namespace quintrel {

// The bars and spaces met along a line, alternating, each from one edge to the next.
// Edges fall between pixels when they come from a band's runs, and at fractions of a
// pixel when they come from a profile averaged over several lines or read in grey.
class LineElements {
public:
    LineElements() = default;

    // A band's runs, bars positive and spaces negative, the first beginning at 0.
    static LineElements FromRuns(const RunList& Runs);
    // Where a profile of darkness, one sample a pixel, crosses Threshold: each crossing
    // placed between the two samples around it in proportion to their levels. Sample i
    // covers [i, i + 1) and stands at i + 0.5.
    static LineElements FromProfile(std::span<const float> Profile, float Threshold);

    // The ends of the line that lie on the picture's border, beyond which the picture
    // shows nothing: a code cropped to its bars has its quiet zone there. The space at
    // such an end is as wide as any quiet zone; a bar there gets a space of no pixels
    // before (or after) it that is.
    void OpenEnds(bool AtBegin, bool AtEnd);
    // Whether Element is the space at an open end.
    bool IsOpen(std::size_t Element) const
    {
        return (Element == 0 && openBegin_) || (Element + 1 == Size() && openEnd_);
    }

    std::size_t Size() const { return edges_.size() < 2 ? 0 : edges_.size() - 1; }
    bool IsBar(std::size_t Element) const { return (Element % 2 == 0) == firstIsBar_; }
    float Begin(std::size_t Element) const { return edges_[Element]; }
    float End(std::size_t Element) const { return edges_[Element + 1]; }
    float Width(std::size_t Element) const { return IsOpen(Element) ? OpenWidth : SeenWidth(Element); }
    // The width of the element inside the picture, open or not.
    float SeenWidth(std::size_t Element) const { return edges_[Element + 1] - edges_[Element]; }
    // The line's length: where its last element ends.
    float Length() const { return edges_.empty() ? 0 : edges_.back(); }

    // The same elements read from the other end; position x becomes Length() - x.
    LineElements Reversed() const;

private:
    // Wider than any picture's line, small enough to add to widths without losing them.
    static constexpr float OpenWidth = 1.0e6f;

    std::vector<float> edges_;
    bool firstIsBar_ = false;
    bool openBegin_ = false;
    bool openEnd_ = false;
};

} // namespace quintrel
