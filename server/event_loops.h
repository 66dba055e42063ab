// The event loops: a thread each, every connection living on one of them, and what bounds a client:
// deadlines checked by each loop's sweep, idle connections closed after their time or, when the
// connection limit is reached, oldest first.
//
// A connection is in one of two lists of its loop:
//
//   idle  waiting for a request, nothing of it read yet   ordered by idleSince; closed past keep-alive
//   busy  a handshake, a request, its answer in progress   closed once its deadline has passed
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/config.h"
#include "server/metrics.h"

namespace knifecase::server {

using SteadyTime = std::chrono::steady_clock::time_point;

class ConnectionList;

// What a loop knows of a connection.
class LoopConnection {
public:
    virtual ~LoopConnection() = default;
    // Ends the connection at once: a deadline passed, an eviction, the shutdown.
    virtual void Abort() = 0;
    // True once a whole request head has arrived and until its answer is written.
    virtual bool HoldsRequest() const = 0;

private:
    friend class EventLoop;
    friend class ConnectionList;
    LoopConnection* prev_ = nullptr;
    LoopConnection* next_ = nullptr;
    ConnectionList* list_ = nullptr;
    SteadyTime deadline_ = SteadyTime::max();
    SteadyTime idleSince_;
};

class ConnectionList {
public:
    void PushBack(LoopConnection& connection);
    void Remove(LoopConnection& connection);
    LoopConnection* Head() const { return head_; }

private:
    LoopConnection* head_ = nullptr;
    LoopConnection* tail_ = nullptr;
};

class EventLoop {
public:
    EventLoop(const Limits& limits, ServerMetrics& metrics);

    boost::asio::io_context& Context() { return context_; }
    const Limits& Settings() const { return limits_; }
    ServerMetrics& Metrics() { return metrics_; }
    // True once the server is shutting down: a connection closes after the answer in progress.
    bool Stopping() const { return stopping_; }

    // These run on the loop's own thread only.
    void MarkIdle(LoopConnection& connection);
    void MarkBusy(LoopConnection& connection, SteadyTime deadline);
    void Forget(LoopConnection& connection);
    void AbortOldestIdle();
    void BeginStop();

    // Connections living on the loop: joined when accepted (on the acceptor's thread), left when closed.
    void Joined() { connections_.fetch_add(1, std::memory_order_relaxed); }
    void Left() { connections_.fetch_sub(1, std::memory_order_relaxed); }
    int Connections() const { return connections_.load(std::memory_order_relaxed); }

    // When the oldest idle connection became idle, in steady-clock ticks; max when none is idle.
    std::int64_t OldestIdle() const { return oldestIdle_.load(std::memory_order_relaxed); }

    void Run();
    void Stop();

private:
    void Spin(std::chrono::microseconds spin);
    void Sweep();
    void ScheduleSweep();
    void PublishOldestIdle();

    const Limits& limits_;
    ServerMetrics& metrics_;
    boost::asio::io_context context_{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::steady_timer sweeper_;
    ConnectionList idle_;
    ConnectionList busy_;
    bool stopping_ = false;
    bool moved_ = false; // a connection of the loop moved since the loop last looked
    std::atomic<std::int64_t> oldestIdle_;
    std::atomic<int> connections_{0};
};

class EventLoops {
public:
    EventLoops(const Limits& limits, ServerMetrics& metrics);
    ~EventLoops();

    const Limits& Settings() const { return limits_; }
    ServerMetrics& Metrics() { return metrics_; }
    EventLoop& First() { return *loops_.front(); }
    // Every loop's context, for work that runs on the loops themselves.
    std::vector<boost::asio::io_context*> Contexts();
    // The loop for the next new connection (called from the first loop's thread only).
    EventLoop& Next();
    // Makes room for a connection by closing the oldest idle one; false when none is idle.
    bool EvictOldestIdle();
    // Closes every connection without a request in progress, then waits up to `timeout` for the
    // others to be answered.
    void Drain(std::chrono::milliseconds timeout);
    // Ends the threads; what is still queued on them is dropped.
    void Stop();

private:
    Limits limits_;
    ServerMetrics& metrics_;
    std::vector<std::unique_ptr<EventLoop>> loops_;
    std::vector<std::thread> threads_;
};

} // namespace knifecase::server
