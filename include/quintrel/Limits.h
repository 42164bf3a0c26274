#pragma once

#include <cstdint>

namespace quintrel {

// The largest picture a read takes: 2^25 columns (a band's column offsets stay far
// inside 32 bits) and 2^20 rows. A 600-dpi A0 page, about 20000 x 28000, is well inside.
inline constexpr std::int64_t MaxReadColumns = std::int64_t{1} << 25;
inline constexpr std::int64_t MaxReadRows = std::int64_t{1} << 20;

} // namespace quintrel
