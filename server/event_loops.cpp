// Event loop threads, their connection lists and sweeps.
#include "server/event_loops.h"

#include <boost/asio/post.hpp>
#include <future>
#include <limits>
#include <sched.h>
#include <utility>

namespace knifecase::server {
namespace {

constexpr auto sweepEvery = std::chrono::milliseconds(250);
// New connections gather on a loop up to this many before the next loop is used.
constexpr int gatheredPerLoop = 4;
constexpr std::int64_t noneIdle = std::numeric_limits<std::int64_t>::max();

} // namespace

void ConnectionList::PushBack(LoopConnection& connection) {
    connection.list_ = this;
    connection.prev_ = tail_;
    connection.next_ = nullptr;
    (tail_ ? tail_->next_ : head_) = &connection;
    tail_ = &connection;
}

void ConnectionList::Remove(LoopConnection& connection) {
    (connection.prev_ ? connection.prev_->next_ : head_) = connection.next_;
    (connection.next_ ? connection.next_->prev_ : tail_) = connection.prev_;
    connection.prev_ = connection.next_ = nullptr;
    connection.list_ = nullptr;
}

EventLoop::EventLoop(const Limits& limits, ServerMetrics& metrics)
    : limits_(limits), metrics_(metrics), work_(context_.get_executor()), sweeper_(context_),
      oldestIdle_(noneIdle) {
    ScheduleSweep();
}

void EventLoop::MarkIdle(LoopConnection& connection) {
    moved_ = true;
    if (connection.list_) connection.list_->Remove(connection);
    connection.idleSince_ = std::chrono::steady_clock::now();
    connection.deadline_ = SteadyTime::max();
    idle_.PushBack(connection);
    if (idle_.Head() == &connection) PublishOldestIdle();
}

void EventLoop::MarkBusy(LoopConnection& connection, SteadyTime deadline) {
    moved_ = true;
    connection.deadline_ = deadline;
    if (connection.list_ == &busy_) return;
    bool wasOldest = idle_.Head() == &connection;
    if (connection.list_) connection.list_->Remove(connection);
    busy_.PushBack(connection);
    if (wasOldest) PublishOldestIdle();
}

void EventLoop::Forget(LoopConnection& connection) {
    if (!connection.list_) return;
    bool wasOldest = idle_.Head() == &connection;
    connection.list_->Remove(connection);
    if (wasOldest) PublishOldestIdle();
}

void EventLoop::AbortOldestIdle() {
    if (LoopConnection* oldest = idle_.Head()) {
        metrics_.CountTimedOutConnection();
        oldest->Abort();
    }
}

void EventLoop::PublishOldestIdle() {
    LoopConnection* oldest = idle_.Head();
    oldestIdle_.store(oldest ? oldest->idleSince_.time_since_epoch().count() : noneIdle,
                      std::memory_order_relaxed);
}

void EventLoop::ScheduleSweep() {
    sweeper_.expires_after(sweepEvery);
    sweeper_.async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        Sweep();
        ScheduleSweep();
    });
}

// Busy connections are few and unordered; idle ones are ordered, so the sweep stops at the first
// that still has time.
void EventLoop::Sweep() {
    auto now = std::chrono::steady_clock::now();
    for (LoopConnection* connection = busy_.Head(); connection;) {
        LoopConnection* next = connection->next_;
        if (connection->deadline_ <= now) {
            metrics_.CountTimedOutConnection();
            connection->Abort();
        }
        connection = next;
    }
    auto keepAlive = std::chrono::seconds(limits_.keepAliveSeconds);
    while (LoopConnection* oldest = idle_.Head()) {
        if (oldest->idleSince_ + keepAlive > now) break;
        metrics_.CountTimedOutConnection();
        oldest->Abort();
    }
}

void EventLoop::BeginStop() {
    stopping_ = true;
    while (LoopConnection* connection = idle_.Head())
        connection->Abort();
    for (LoopConnection* connection = busy_.Head(); connection;) {
        LoopConnection* next = connection->next_;
        if (!connection->HoldsRequest()) connection->Abort();
        connection = next;
    }
}

// A loop whose connections have just moved looks for new work a while longer before it sleeps: where
// idle processors halt, waking a sleeping thread costs tens of microseconds, more than a request takes,
// and a keep-alive client's next request or the database's answer mostly comes within that while. It
// gives way to any other thread that wants its processor meanwhile; its own timers alone never keep it
// awake.
void EventLoop::Run() {
    auto spin = std::chrono::microseconds(limits_.loopSpinMicroseconds);
    while (!context_.stopped()) {
        context_.run_one();
        if (spin.count() > 0 && std::exchange(moved_, false)) Spin(spin);
    }
}

void EventLoop::Spin(std::chrono::microseconds spin) {
    auto until = std::chrono::steady_clock::now() + spin;
    while (!context_.stopped()) {
        context_.poll();
        auto now = std::chrono::steady_clock::now();
        if (std::exchange(moved_, false))
            until = now + spin;
        else if (now >= until)
            return;
        else
            sched_yield();
    }
}

void EventLoop::Stop() {
    context_.stop();
}

EventLoops::EventLoops(const Limits& limits, ServerMetrics& metrics) : limits_(limits), metrics_(metrics) {
    int threads = limits.threads > 0 ? limits.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(threads, 1);
    for (int i = 0; i < threads; ++i)
        loops_.push_back(std::make_unique<EventLoop>(limits_, metrics_));
    for (auto& loop : loops_)
        threads_.emplace_back([raw = loop.get()] { raw->Run(); });
}

EventLoops::~EventLoops() {
    Stop();
}

std::vector<boost::asio::io_context*> EventLoops::Contexts() {
    std::vector<boost::asio::io_context*> contexts;
    for (auto& loop : loops_)
        contexts.push_back(&loop->Context());
    return contexts;
}

// A loop that sleeps between requests gathers connections: a new one joins the first loop that holds
// fewer than a few, and only once every loop holds that many the loop that holds fewest. Gathered, a
// loop finds several requests ready at each wake-up; spread one or two to a thread, nearly every request
// wakes a thread of its own, and on a busy machine that switch costs more than the request. Loops that
// look for work before they sleep rarely need waking, so their connections are spread evenly: each then
// has fewer requests to serve in turn and, on PostgreSQL, its own round of reads in flight.
EventLoop& EventLoops::Next() {
    int gathered = limits_.loopSpinMicroseconds > 0 ? 1 : gatheredPerLoop;
    EventLoop* fewest = loops_.front().get();
    for (auto& loop : loops_) {
        int held = loop->Connections();
        if (held < gathered) return *loop;
        if (held < fewest->Connections()) fewest = loop.get();
    }
    return *fewest;
}

bool EventLoops::EvictOldestIdle() {
    EventLoop* oldest = nullptr;
    for (auto& loop : loops_) {
        if (loop->OldestIdle() != noneIdle && (!oldest || loop->OldestIdle() < oldest->OldestIdle()))
            oldest = loop.get();
    }
    if (!oldest) return false;
    boost::asio::post(oldest->Context(), [oldest] { oldest->AbortOldestIdle(); });
    return true;
}

void EventLoops::Drain(std::chrono::milliseconds timeout) {
    for (auto& loop : loops_) {
        std::promise<void> done;
        boost::asio::post(loop->Context(), [&done, raw = loop.get()] {
            raw->BeginStop();
            done.set_value();
        });
        done.get_future().wait();
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (metrics_.openConnections.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void EventLoops::Stop() {
    for (auto& loop : loops_)
        loop->Stop();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

} // namespace knifecase::server
