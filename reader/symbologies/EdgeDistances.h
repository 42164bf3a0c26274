#pragma once

#include "RobustElements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quintrel {

// Symbologies whose characters are three bars and three spaces of whole modules (Code 128,
// Code 93) are read by their edge-to-similar-edge distances: ink spread and erosion move
// both edges of a bar alike and leave those distances as printed.
inline constexpr std::size_t SixElements = 6;
using SixWidths = std::array<std::uint8_t, SixElements>;

struct DistanceFit {
    std::size_t Pattern = 0;  // the index of the pattern in the table
    float Width = 0;          // the character's six elements, in pixels
};

// The pattern of Patterns, each CharacterModules wide, that the six elements from First on
// (the first a bar) fit: each of their four distances within half a module of the pattern's
// and the next best pattern clearly worse. Module is the code's module width so far, 0 for
// none: a character far wider or narrower than CharacterModules of them is not the code's.
std::optional<DistanceFit> FitByEdgeDistances(const LineElements& Line, std::size_t First,
                                               std::span<const SixWidths> Patterns, float CharacterModules,
                                               float Module);

// Whether the six elements from First on (the first a bar) lie within half a module of one
// of Candidates at every distance, as a fit to it needs: a few comparisons that pass over
// most places before the whole table is fitted.
bool NearPattern(const LineElements& Line, std::size_t First, std::span<const SixWidths> Candidates,
                 float CharacterModules);

} // namespace quintrel
