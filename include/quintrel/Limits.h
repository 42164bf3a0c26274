#pragma once

#include <cstdint>

namespace quintrel {

// The largest picture a read takes: 2^25 columns (a band's column offsets stay far
// inside 32 bits) and 2^20 rows. A 600-dpi A0 page, about 20000 x 28000, is well inside.
inline constexpr std::int64_t MaxReadColumns = std::int64_t{1} << 25;
inline constexpr std::int64_t MaxReadRows = std::int64_t{1} << 20;

// Throws quintrel::Error naming the limit when a picture of this size cannot be read:
// "the picture is 1048577 rows high; at most 1048576 can be read". Decoders call it with
// the size a header declares, before anything is allocated.
void RequireReadableSize(std::int64_t Width, std::int64_t Height);

} // namespace quintrel
