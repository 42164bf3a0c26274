/*
 * Tests RunInInputOrder, which is given an item count, a thread count, a work function, a callback
 * that receives each result as it finishes and a callback that receives the results in index
 * order. The tests force results to finish in reverse order and vary the thread count. They also
 * check that zero items call none of the three functions.
 */
#include "cli/OrderedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quintrel::cli {
namespace {

TEST(OrderedRunTest, ResultsAreDeliveredInInputOrderWhenTheyFinishInReverse)
{
    constexpr std::size_t Count = 8;
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t finishedSoFar = 0;
    // Work(i) may end only after every later index ended, so the last one finishes first.
    const auto work = [&](std::size_t Index) {
        std::unique_lock lock(mutex);
        // Index 7 waits for 0 finished, index 6 for 1, down to index 0, which waits for 7, so all
        // Count indexes must be running together, which is why Count is also passed as the thread
        // count.
        turnChanged.wait(lock, [&] { return finishedSoFar == Count - 1 - Index; });
        ++finishedSoFar;
        turnChanged.notify_all();
        return Index * 10;
    };
    std::vector<std::size_t> finished;
    std::vector<std::size_t> delivered;
    RunInInputOrder<std::size_t>(
        Count, Count, work, [&](const std::size_t& Result) { finished.push_back(Result); },
        [&](std::size_t&& Result) {
            // A result is delivered only once it has been seen finished.
            EXPECT_NE(std::find(finished.begin(), finished.end(), Result), finished.end()) << Result;
            delivered.push_back(Result);
        });
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 10, 20, 30, 40, 50, 60, 70}));
    // Sorting turns the finish order 70, 60, …, 0 into 0 … 70, so the equality shows each result
    // was finished exactly once.
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, delivered);
}

TEST(OrderedRunTest, EveryIndexRunsOnceWhateverTheThreadCount)
{
    // One thread runs everything alone, three share the work, and fifty outnumber the 20 indexes.
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{3}, std::size_t{50}}) {
        std::vector<int> delivered;
        RunInInputOrder<int>(
            20, jobs, [](std::size_t Index) { return static_cast<int>(Index); }, [](const int&) {},
            [&](int&& Result) { delivered.push_back(Result); });
        ASSERT_EQ(delivered.size(), 20u) << jobs;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(delivered[static_cast<std::size_t>(i)], i) << jobs;
    }
}

TEST(OrderedRunTest, NothingToDoCallsNothing)
{
    bool called = false;
    RunInInputOrder<int>(
        0, 4, [&](std::size_t) { return called = true, 0; }, [&](const int&) { called = true; },
        [&](int&&) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace
} // namespace quintrel::cli
