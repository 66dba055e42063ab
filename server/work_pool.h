// A fixed set of threads for work that may wait (the database, the disk), so that the event loops
// never do.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace knifecase::server {

class WorkPool {
public:
    // At most `maxQueued` pieces of work wait at once (0: no bound).
    explicit WorkPool(int threads, size_t maxQueued = 0);
    // Runs what is queued, then ends the threads.
    ~WorkPool();

    // False, and the work dropped, when the queue is full.
    bool Post(std::function<void()> work);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    size_t maxQueued_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace knifecase::server
