#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quintrel::cli {

// Computes Work(0) .. Work(Count - 1) on up to Jobs threads, each call on one thread
// from start to end. On the calling thread, Finished sees every result as soon as it
// is ready (in any order), and Deliver then takes the results in index order, so that
// what is written follows the input whatever the timing. Work must not throw.
template <typename Result>
void RunInInputOrder(std::size_t Count, std::size_t Jobs, const std::function<Result(std::size_t)>& Work,
                     const std::function<void(const Result&)>& Finished,
                     const std::function<void(Result&&)>& Deliver)
{
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::vector<std::optional<Result>> slots(Count);
    std::vector<std::size_t> justFinished;
    std::size_t nextToStart = 0;

    auto worker = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(mutex);
                if (nextToStart == Count) return;
                index = nextToStart++;
            }
            Result result = Work(index);
            {
                const std::lock_guard lock(mutex);
                slots[index] = std::move(result);
                justFinished.push_back(index);
            }
            readyChanged.notify_one();
        }
    };

    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < std::clamp<std::size_t>(Jobs, 1, std::max<std::size_t>(Count, 1)); ++i)
        workers.emplace_back(worker);

    // A slot, once filled, is touched by no worker again: the calling thread reads it without the lock.
    std::vector<bool> ready(Count, false);
    std::size_t nextToDeliver = 0;
    while (nextToDeliver < Count) {
        std::vector<std::size_t> finishedNow;
        {
            std::unique_lock lock(mutex);
            readyChanged.wait(lock, [&] { return !justFinished.empty(); });
            finishedNow.swap(justFinished);
        }
        for (const std::size_t index : finishedNow) {
            ready[index] = true;
            Finished(*slots[index]);
        }
        for (; nextToDeliver < Count && ready[nextToDeliver]; ++nextToDeliver) {
            Deliver(std::move(*slots[nextToDeliver]));
            slots[nextToDeliver].reset();
        }
    }
}

} // namespace quintrel::cli
