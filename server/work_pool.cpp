// The work pool's threads.
#include "server/work_pool.h"

namespace knifecase::server {

WorkPool::WorkPool(int threads, size_t maxQueued) : maxQueued_(maxQueued) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Loop(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

bool WorkPool::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        // Work already taken by a thread no longer counts, so up to maxQueued_ pieces wait besides
        // those running.
        if (maxQueued_ > 0 && queue_.size() >= maxQueued_) return false;
        queue_.push_back(std::move(work));
    }
    queued_.notify_one();
    return true;
}

void WorkPool::Loop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            // An empty queue here means stopping_ is set; while work remains, threads keep taking
            // it even then.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the mutex, so other threads go on and the work may itself call Post.
        work();
    }
}

} // namespace knifecase::server
