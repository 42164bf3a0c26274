#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace quintrel {

class MemoryBudget;

// Memory held against a budget from Reserve until this object goes; move-only.
class MemoryReservation {
public:
    MemoryReservation() = default;
    MemoryReservation(MemoryBudget* Budget, std::uint64_t Bytes) : budget_(Budget), bytes_(Bytes) {}
    MemoryReservation(MemoryReservation&& Other) noexcept
        : budget_(std::exchange(Other.budget_, nullptr)), bytes_(std::exchange(Other.bytes_, 0))
    {
    }
    MemoryReservation& operator=(MemoryReservation&& Other) noexcept
    {
        if (this != &Other) {
            Release();
            budget_ = std::exchange(Other.budget_, nullptr);
            bytes_ = std::exchange(Other.bytes_, 0);
        }
        return *this;
    }
    ~MemoryReservation() { Release(); }

    std::uint64_t Bytes() const { return bytes_; }

private:
    inline void Release();

    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// The memory that the reads of a batch may hold at once. Whatever allocates a picture
// (a decoder, a thresholded or turned copy) reserves its bytes first. Reserve waits
// until the bytes fit beside what others hold, so that a batch's results never depend
// on how many reads run at once; a request larger than the whole budget waits until
// nothing else is held and then runs alone. A thread that already holds a reservation
// (a file's bytes, waiting for its page's) waits too, unless every thread holding one
// waits: then one of them goes on over the budget, so that reads never wait for each other.
class MemoryBudget {
public:
    virtual ~MemoryBudget() = default;

    virtual MemoryReservation Reserve(std::uint64_t Bytes) = 0;

protected:
    friend class MemoryReservation;
    virtual void Release(std::uint64_t Bytes) noexcept = 0;
};

inline void MemoryReservation::Release()
{
    if (budget_ != nullptr) budget_->Release(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

// A budget of a fixed number of bytes, shared by every read given it (PictureOptions and
// ReaderOptions of reads on any threads): what the reads of a batch may hold at once.
class FixedMemoryBudget final : public MemoryBudget {
public:
    explicit FixedMemoryBudget(std::uint64_t Bytes) : total_(Bytes) {}

    MemoryReservation Reserve(std::uint64_t Bytes) override;
    std::uint64_t Total() const { return total_; }

private:
    void Release(std::uint64_t Bytes) noexcept override;

    const std::uint64_t total_;
    std::uint64_t held_ = 0;
    std::uint32_t holders_ = 0;         // threads holding a reservation of this budget
    std::uint32_t waitingHolders_ = 0;  // of them, those waiting for more
    std::mutex mutex_;
    std::condition_variable released_;
};

// A budget's size when none is given: half of the smallest of the memory available, the
// cgroup's limit and the process's address-space and data limits (4 GiB when none is known).
std::uint64_t DefaultMemoryBudgetBytes();

// Reserves Bytes from Budget, or nothing when there is no budget.
inline MemoryReservation ReserveMemory(MemoryBudget* Budget, std::uint64_t Bytes)
{
    return Budget != nullptr ? Budget->Reserve(Bytes) : MemoryReservation();
}

} // namespace quintrel
