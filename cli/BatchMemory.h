#pragma once

#include "quintrel/MemoryBudget.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quintrel::cli {

// The memory the pictures of a batch may hold at once. A read waits for room before its
// picture is loaded, so that what a batch finds never depends on how many reads run at
// once; a picture larger than the whole budget waits until nothing else is held and then
// runs alone. A thread that holds a reservation is never kept waiting for another, and
// releases its reservations itself.
class BatchMemory final : public MemoryBudget {
public:
    explicit BatchMemory(std::uint64_t Bytes) : total_(Bytes) {}

    MemoryReservation Reserve(std::uint64_t Bytes) override;
    std::uint64_t Total() const { return total_; }

private:
    void Release(std::uint64_t Bytes) noexcept override;

    const std::uint64_t total_;
    std::uint64_t held_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
};

// The budget when none is given: half of the smallest of the memory available, the
// cgroup's limit and the process's address-space and data limits.
std::uint64_t DefaultBatchMemory();

} // namespace quintrel::cli
