#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace quintrel::batch {

// Starts one worker thread; throws std::system_error when the system has none to give.
using ThreadStarter = std::function<std::jthread(std::function<void()>)>;

inline std::jthread StartThread(std::function<void()> Body) { return std::jthread(std::move(Body)); }

// Computes Work(0) .. Work(Count - 1) on up to Jobs threads (on the calling thread when
// one is enough), each call on one thread from start to end. On the calling thread, Finished sees every result as soon as it
// is ready (in any order), and Deliver then takes the results in index order, so that
// what is written follows the input whatever the timing. When Deliver returns false,
// no further work starts and the run ends once the work under way is done. When fewer
// threads than asked for can be started, FewerThreads hears how many were, and the work
// goes on with those, or on the calling thread when none could be. Work must not throw.
template <typename Result>
void RunInInputOrder(std::size_t Count, std::size_t Jobs, const std::function<Result(std::size_t)>& Work,
                     const std::function<void(const Result&)>& Finished,
                     const std::function<bool(Result&&)>& Deliver,
                     const std::function<void(std::size_t Started, std::size_t Wanted)>& FewerThreads,
                     const ThreadStarter& Start = StartThread)
{
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::vector<std::optional<Result>> slots(Count);
    std::vector<std::size_t> justFinished;
    std::size_t nextToStart = 0;
    bool stopped = false;

    // The next index to work on, or nothing when all are taken or the run stopped.
    auto takeIndex = [&]() -> std::optional<std::size_t> {
        const std::lock_guard lock(mutex);
        if (stopped || nextToStart == Count) return std::nullopt;
        return nextToStart++;
    };
    auto worker = [&] {
        while (const std::optional<std::size_t> index = takeIndex()) {
            Result result = Work(*index);
            {
                const std::lock_guard lock(mutex);
                slots[*index] = std::move(result);
                justFinished.push_back(*index);
            }
            readyChanged.notify_one();
        }
        {
            const std::lock_guard lock(mutex);
            justFinished.push_back(Count);  // this worker is done
        }
        readyChanged.notify_one();
    };

    const std::size_t wanted = std::clamp<std::size_t>(Jobs, 1, std::max<std::size_t>(Count, 1));
    std::vector<std::jthread> workers;
    // The work of one thread is done on the calling thread, which would only wait for it.
    if (wanted > 1) {
        for (std::size_t i = 0; i < wanted; ++i) {
            try {
                workers.push_back(Start(worker));
            } catch (const std::system_error&) {
                break;
            }
        }
        if (workers.size() < wanted) FewerThreads(workers.size(), wanted);
    }

    // A slot, once filled, is touched by no worker again: the calling thread reads it without the lock.
    std::vector<bool> ready(Count, false);
    std::size_t nextToDeliver = 0;
    std::size_t workersRunning = workers.size();
    auto deliverReady = [&] {
        for (; nextToDeliver < Count && ready[nextToDeliver]; ++nextToDeliver) {
            const bool goOn = Deliver(std::move(*slots[nextToDeliver]));
            slots[nextToDeliver].reset();
            if (!goOn) {
                const std::lock_guard lock(mutex);
                stopped = true;
                return;
            }
        }
    };
    if (workers.empty()) {
        // One thread's work, or no thread could be had: the calling thread does the work
        // itself, one index at a time.
        while (const std::optional<std::size_t> index = takeIndex()) {
            slots[*index] = Work(*index);
            ready[*index] = true;
            Finished(*slots[*index]);
            deliverReady();
        }
        return;
    }
    while (workersRunning > 0) {
        std::vector<std::size_t> finishedNow;
        {
            std::unique_lock lock(mutex);
            readyChanged.wait(lock, [&] { return !justFinished.empty(); });
            finishedNow.swap(justFinished);
        }
        for (const std::size_t index : finishedNow) {
            if (index == Count) {
                --workersRunning;
                continue;
            }
            ready[index] = true;
            Finished(*slots[index]);
        }
        bool wasStopped = false;
        {
            const std::lock_guard lock(mutex);
            wasStopped = stopped;
        }
        if (!wasStopped) deliverReady();
    }
}

} // namespace quintrel::batch
