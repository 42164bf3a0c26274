#pragma once

#include "reader/RobustElements.h"
#include "tests/engine/DrawnSymbols.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quintrel::testing {

// Every symbol a unit's ReadLine finds on a line, from whichever bar it starts at.
template <class Symbol, class ReadLine>
std::vector<Symbol> EverySymbolOn(const RunList& Runs, ReadLine Read)
{
    const LineElements line = LineElements::FromRuns(Runs);
    std::vector<Symbol> symbols;
    for (std::size_t first = 1; first < line.Size(); ++first)
        if (std::optional<Symbol> symbol = Read(line, first)) symbols.push_back(std::move(*symbol));
    return symbols;
}

} // namespace quintrel::testing
