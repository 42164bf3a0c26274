#pragma once

#include <cstdint>

namespace quintrel {

// Milliseconds on a monotonic clock, wrapping at 2^32 like the platform's tick counter.
std::uint32_t GetTickCount();

// Milliseconds from Start to End, right across a wrap of the counter.
constexpr std::uint32_t ElapsedMilliseconds(std::uint32_t Start, std::uint32_t End) { return End - Start; }

} // namespace quintrel
