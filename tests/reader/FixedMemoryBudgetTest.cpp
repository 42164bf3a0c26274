#include "quintrel/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace quintrel {
namespace {

using namespace std::chrono_literals;

// Whether a reservation made on another thread is still waiting after a while; the
// thread releases it at once when it gets it.
std::future<void> ReserveElsewhere(FixedMemoryBudget& Budget, std::uint64_t Bytes, std::atomic<bool>& Granted)
{
    return std::async(std::launch::async, [&Budget, Bytes, &Granted] {
        MemoryReservation held = Budget.Reserve(Bytes);
        Granted = true;
    });
}

TEST(FixedMemoryBudgetTest, AReadWaitsForRoomAndABigOneRunsAlone)
{
    FixedMemoryBudget budget(100);
    MemoryReservation first = budget.Reserve(60);
    std::atomic<bool> granted = false;
    std::future<void> second = ReserveElsewhere(budget, 50, granted);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(granted);  // 60 + 50 does not fit in 100
    first = MemoryReservation();
    second.wait();
    EXPECT_TRUE(granted);

    // Larger than the whole budget: it waits until nothing else is held, then runs.
    MemoryReservation small = budget.Reserve(10);
    std::atomic<bool> bigGranted = false;
    std::future<void> big = ReserveElsewhere(budget, 500, bigGranted);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(bigGranted);
    small = MemoryReservation();
    big.wait();
    EXPECT_TRUE(bigGranted);
}

// A thread alone in holding memory and needing more to finish is never kept waiting:
// nothing else could release room for it.
TEST(FixedMemoryBudgetTest, AHolderIsNeverKeptWaiting)
{
    FixedMemoryBudget budget(100);
    MemoryReservation page = budget.Reserve(90);
    MemoryReservation copy = budget.Reserve(90);
    EXPECT_EQ(copy.Bytes(), 90u);
}

// A file's bytes held, its page waits for room while another read may still release
// some, so that the budget stays a ceiling; when every holder waits, one goes on over it.
TEST(FixedMemoryBudgetTest, AHolderWaitsForRoomUnlessEveryHolderWaits)
{
    FixedMemoryBudget budget(100);
    MemoryReservation file = budget.Reserve(60);
    std::promise<void> otherHolds;
    std::atomic<bool> otherGranted = false;
    std::future<void> other = std::async(std::launch::async, [&] {
        MemoryReservation itsFile = budget.Reserve(30);
        otherHolds.set_value();
        MemoryReservation itsPage = budget.Reserve(30);  // 120 does not fit in 100
        otherGranted = true;
    });
    otherHolds.get_future().wait();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(otherGranted);

    // Both holders now wait for room: one of them goes on, and neither is stopped.
    MemoryReservation page = budget.Reserve(30);
    page = MemoryReservation();
    file = MemoryReservation();
    other.wait();
    EXPECT_TRUE(otherGranted);
}

} // namespace
} // namespace quintrel
