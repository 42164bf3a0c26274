#pragma once

#include <cstdint>

namespace quintrel {

// The numbering is fixed: even codes are bars, odd codes spaces; below 2 is extra-wide,
// 2 and 3 wide, 4 and 5 narrow. Callers test these properties directly.
enum ElementClass : std::uint8_t {
    ecExtraWideBar = 0,
    ecExtraWideSpace = 1,
    ecWideBar = 2,
    ecWideSpace = 3,
    ecNarrowBar = 4,
    ecNarrowSpace = 5,
};

} // namespace quintrel
