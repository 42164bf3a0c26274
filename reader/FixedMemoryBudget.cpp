#include "quintrel/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#include <sys/resource.h>

namespace quintrel {
namespace {

// The reservations this thread holds, by budget: a thread holding some waits for more
// only while another holder may still release.
thread_local std::vector<std::pair<const void*, std::uint32_t>> ReservationsHeld;

std::uint32_t& ReservationsHeldOf(const void* Budget)
{
    for (auto& [budget, count] : ReservationsHeld)
        if (budget == Budget) return count;
    return ReservationsHeld.emplace_back(Budget, 0).second;
}

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// MemAvailable of /proc/meminfo, in bytes.
std::uint64_t AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:") return kilobytes * 1024;
    return Unlimited;
}

// The first number a file holds, or nothing ("max", missing files).
std::uint64_t FileNumber(const char* Path)
{
    std::ifstream file(Path);
    std::uint64_t value = 0;
    return file >> value ? value : Unlimited;
}

std::uint64_t ResourceLimit(int Resource)
{
    rlimit limit{};
    if (::getrlimit(Resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Unlimited;
    return limit.rlim_cur;
}

} // namespace

MemoryReservation FixedMemoryBudget::Reserve(std::uint64_t Bytes)
{
    std::unique_lock lock(mutex_);
    std::uint32_t& heldHere = ReservationsHeldOf(this);
    const auto fits = [&] { return held_ == 0 || (held_ <= total_ && Bytes <= total_ - held_); };
    if (heldHere == 0) {
        released_.wait(lock, fits);
    } else if (!fits()) {
        // Once every holder waits, none can release: one goes on over the budget, and the
        // others wait again as the count drops.
        ++waitingHolders_;
        released_.notify_all();
        released_.wait(lock, [&] { return fits() || waitingHolders_ == holders_; });
        --waitingHolders_;
    }
    if (heldHere++ == 0) ++holders_;
    held_ += Bytes;
    return MemoryReservation(this, Bytes);
}

void FixedMemoryBudget::Release(std::uint64_t Bytes) noexcept
{
    {
        const std::lock_guard lock(mutex_);
        held_ -= Bytes;
        std::uint32_t& heldHere = ReservationsHeldOf(this);
        if (heldHere > 0 && --heldHere == 0) --holders_;
    }
    released_.notify_all();
}

std::uint64_t DefaultMemoryBudgetBytes()
{
    const std::uint64_t smallest = std::min({AvailableMemory(), FileNumber("/sys/fs/cgroup/memory.max"),
                                             FileNumber("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                                             ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA)});
    return smallest == Unlimited ? std::uint64_t{1} << 32 : smallest / 2;
}

} // namespace quintrel
