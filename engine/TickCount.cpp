#include "TickCount.h"

#include <chrono>

namespace quintrel {

std::uint32_t GetTickCount()
{
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping the low 32 bits makes the counter wrap like the platform's.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

} // namespace quintrel
