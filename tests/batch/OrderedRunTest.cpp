/*
 * Tests RunInInputOrder, which runs a work function over the indices 0 to Count-1 on up to the
 * given number of threads. It reports each result through one callback as soon as it finishes, and
 * hands results to a sink strictly in index order. A false return from the sink stops new work
 * from starting. A starter that refuses threads leads to one call telling how many started, and
 * the rest of the work still runs. Tests that expect every thread to start pass NoFewerThreads as
 * that callback.
 */
#include "batch/OrderedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quintrel::batch {
namespace {

// Being told of fewer threads is an error wherever every thread is expected to start.
void NoFewerThreads(std::size_t Started, std::size_t Wanted) { FAIL() << Started << " of " << Wanted << " threads"; }

TEST(OrderedRunTest, ResultsAreDeliveredInInputOrderWhenTheyFinishInReverse)
{
    constexpr std::size_t Count = 8;
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t finishedSoFar = 0;
    // Work(i) may end only after every later index ended, so the last one finishes first.
    const auto work = [&](std::size_t Index) {
        std::unique_lock lock(mutex);
        // With Count 8, index 7 waits for finishedSoFar == 0 and so ends first, index 6 waits for
        // 1, and so on until index 0 waits for 7. All eight must be able to wait at once, which is
        // why jobs equals Count.
        turnChanged.wait(lock, [&] { return finishedSoFar == Count - 1 - Index; });
        ++finishedSoFar;
        turnChanged.notify_all();
        return Index * 10;
    };
    std::vector<std::size_t> finished;
    std::vector<std::size_t> delivered;
    // The arguments are the count, the thread count, the work, a callback seeing each finished
    // result by const reference, a sink taking each result by rvalue and returning whether to go
    // on, and the too-few-threads callback.
    RunInInputOrder<std::size_t>(
        Count, Count, work, [&](const std::size_t& Result) { finished.push_back(Result); },
        [&](std::size_t&& Result) {
            // A result is delivered only once it has been seen finished.
            EXPECT_NE(std::find(finished.begin(), finished.end(), Result), finished.end()) << Result;
            delivered.push_back(Result);
            return true;
        },
        NoFewerThreads);
    // Delivery follows index order even though the results finished in reverse. Sorting the
    // finished list checks that each result was reported finished exactly once.
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 10, 20, 30, 40, 50, 60, 70}));
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, delivered);
}

TEST(OrderedRunTest, EveryIndexRunsOnceWhateverTheThreadCount)
{
    // One thread, fewer threads than the 20 indices, and more threads than indices.
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{3}, std::size_t{50}}) {
        std::vector<int> delivered;
        RunInInputOrder<int>(
            20, jobs, [](std::size_t Index) { return static_cast<int>(Index); }, [](const int&) {},
            [&](int&& Result) {
                delivered.push_back(Result);
                return true;
            },
            NoFewerThreads);
        ASSERT_EQ(delivered.size(), 20u) << jobs;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(delivered[static_cast<std::size_t>(i)], i) << jobs;
    }
}

TEST(OrderedRunTest, NothingToDoCallsNothing)
{
    bool called = false;
    // With zero indices none of the three callbacks runs, even with four threads allowed.
    RunInInputOrder<int>(
        0, 4, [&](std::size_t) { return called = true, 0; }, [&](const int&) { called = true; },
        [&](int&&) { return called = true; }, NoFewerThreads);
    EXPECT_FALSE(called);
}

TEST(OrderedRunTest, StopsStartingWorkOnceDeliveryFails)
{
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{4}}) {
        std::atomic<std::size_t> worked = 0;
        std::vector<int> delivered;
        RunInInputOrder<int>(
            1000, jobs,
            [&](std::size_t Index) {
                // The sleep keeps the work slow enough that the failed delivery is seen long
                // before all 1000 indices could run.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return ++worked, static_cast<int>(Index);
            },
            [](const int&) {},
            [&](int&& Result) {
                delivered.push_back(Result);
                return Result < 2;  // the output fails while writing the third result
            },
            NoFewerThreads);
        // Delivery ends at the first false, so index 2 is the last delivered, and the work started
        // afterwards stays far below 1000.
        EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2})) << jobs;
        EXPECT_LT(worked.load(), 100u) << jobs;  // at most what was under way when it failed
    }
}

// A system that gives out only so many threads: the rest of the work still gets done, on
// the threads that started or on the calling thread when none did.
TEST(OrderedRunTest, ReadsEverythingWithTheThreadsThatCouldBeStarted)
{
    for (const std::size_t available : {std::size_t{0}, std::size_t{2}}) {
        std::size_t given = 0;
        // Hands out threads until available of them have been given, then throws
        // resource_unavailable_try_again as a failed thread creation would.
        const ThreadStarter scarce = [&](std::function<void()> Body) {
            if (given == available) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++given;
            return std::jthread(std::move(Body));
        };
        std::vector<int> delivered;
        std::vector<std::size_t> told;
        RunInInputOrder<int>(
            30, 8, [](std::size_t Index) { return static_cast<int>(Index); }, [](const int&) {},
            [&](int&& Result) {
                delivered.push_back(Result);
                return true;
            },
            [&](std::size_t Started, std::size_t Wanted) {
                told.push_back(Started);
                EXPECT_EQ(Wanted, 8u);
            },
            scarce);
        ASSERT_EQ(delivered.size(), 30u) << available;
        for (int i = 0; i < 30; ++i) EXPECT_EQ(delivered[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(told, std::vector<std::size_t>{available});
    }
}

} // namespace
} // namespace quintrel::batch
