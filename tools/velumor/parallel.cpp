/*
 * Spreads indexed tasks over threads in two ways. ParallelFor starts new threads on each call and
 * hands out indexes from a shared atomic counter. PinnedWorkers keeps its threads across Run()
 * calls and gives each a fixed stride of indexes, with a round counter waking them and a busy
 * count telling Run when they are done. Both use the calling thread as one worker and rethrow the
 * first exception only after all work has ended.
 */
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velumor_tool {

void ParallelFor(int count, int threads, const std::function<void(int)>& task) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        // The atomic next++ gives each index to exactly one thread. An exception ends only that
        // index, and the loop keeps taking others until the counter passes count.
        for (int i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                // Only the first exception is kept; later ones are dropped.
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    // The caller also works, so there is one helper fewer than min(threads, count). With threads 4
    // and count 10 that is 3 helpers; with count 0 it is -1, no helper starts, and work() returns
    // at once.
    const int helperCount = std::min(threads, count) - 1;
    for (int t = 0; t < helperCount; ++t) helpers.emplace_back(work);
    work();
    // Helpers are joined before rethrowing, so the references the lambda captured are still alive
    // while they run.
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

PinnedWorkers::PinnedWorkers(int count, int threads)
    : count_(count), workers_(std::min(threads, count)) {
    // The caller is worker 0: it works instead of waiting, and each round
    // wakes one thread fewer.
    for (int w = 1; w < workers_; ++w) threads_.emplace_back([this, w] { Loop(w); });
}

PinnedWorkers::~PinnedWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // stopping_ is set under the lock, so a helper between its check and its wait cannot miss
        // the notification.
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PinnedWorkers::Run(const std::function<void(int)>& task) {
    if (threads_.empty()) {
        for (int i = 0; i < count_; ++i) task(i);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        failure_ = nullptr;
        // Only helpers count down busy_; the caller runs its own share and is not counted.
        busy_ = workers_ - 1;
        // A changed round number is what wakes helpers, and each remembers the last round it ran.
        ++round_;
    }
    started_.notify_all();
    std::exception_ptr failure = RunShare(task, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Run waits for every helper, so task, which helpers reach only through task_, outlives all
    // their calls.
    finished_.wait(lock, [this] { return busy_ == 0; });
    // The caller's own exception takes precedence over a helper's.
    if (failure) std::rethrow_exception(failure);
    if (failure_) std::rethrow_exception(failure_);
}

std::exception_ptr PinnedWorkers::RunShare(const std::function<void(int)>& task, int worker) {
    std::exception_ptr failure;
    // Worker w runs every workers_-th index from w. With 3 workers and count 7, worker 0 runs 0, 3
    // and 6, and worker 1 runs 1 and 4.
    for (int i = worker; i < count_; i += workers_) {
        try {
            task(i);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    return failure;
}

void PinnedWorkers::Loop(int worker) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* task = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // stopping_ is checked before the task, so a helper woken during destruction returns
            // without running anything.
            started_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
            task = task_;
        }
        const std::exception_ptr failure = RunShare(*task, worker);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failure && !failure_) failure_ = failure;
        // The last helper to finish wakes Run.
        if (--busy_ == 0) finished_.notify_one();
    }
}

int DefaultThreadCount() {
    // hardware_concurrency() returns 0 when the count is unknown, and max turns that into 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace velumor_tool
