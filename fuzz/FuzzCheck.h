#pragma once

#include <cstdio>
#include <cstdlib>

namespace quintrel::fuzz {

// A property every input must keep; a broken one is a finding like a crash.
inline void Require(bool Holds, const char* What)
{
    if (Holds) return;
    std::fprintf(stderr, "property broken: %s\n", What);
    std::abort();
}

} // namespace quintrel::fuzz
