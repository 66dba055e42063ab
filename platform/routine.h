// Waiting routines: C++20 coroutines owned by the component that started them, resumed by the engine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <utility>

#include "platform/http.h"
#include "platform/object.h"

namespace platform {

class Component;
class Scheduler;

// The coroutine type of every waiting routine. A routine awaiting another routine resumes when the
// inner one has finished; an error inside the inner one is rethrown in the outer one.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto next = h.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) Reset(), handle_ = std::exchange(o.handle_, {});
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept {
        handle_.promise().continuation = outer;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Which clock a wait counts on.
enum class WaitClock { GameTime, UnscaledTime, Frames, Reply };

// Keeps every started routine with its owner and wakes it when its wait is over.
class Scheduler {
public:
    // Hooks into the engine: clocks, frame count and where routine errors are reported.
    std::function<double()> gameTime, unscaledTime;
    std::function<std::int64_t()> frameCount;
    std::function<void(const std::string&)> reportError;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs the routine at once until its first wait.
    void Start(Component& owner, Routine routine);
    // Resumes every routine whose time or frame has come; called once per frame.
    void ResumeDue();
    // Ends every routine of an owner (the owner is being destroyed).
    void StopAll(const Component& owner);
    void StopEverything();
    std::size_t Pending() const { return entries_.size(); }

    // Used by the awaitables below.
    void SuspendCurrent(std::coroutine_handle<> at, WaitClock clock, double until);
    std::uint64_t CurrentId() const;
    void DeliverReply(std::uint64_t id, HttpReply reply);
    HttpReply TakeReply();

private:
    struct Entry {
        std::uint64_t id = 0;
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        Routine::Handle top;
        std::coroutine_handle<> resumeAt;
        WaitClock clock = WaitClock::GameTime;
        double until = 0;
        std::optional<HttpReply> reply;
        bool running = false;
    };
    using Iter = std::list<Entry>::iterator;

    void Resume(Iter it);
    void Finish(Iter it);

    std::list<Entry> entries_;
    Entry* current_ = nullptr;
    std::uint64_t nextId_ = 1;
};

// co_await WaitForSeconds(4.5f): game time, scaled by the time scale.
struct WaitForSeconds {
    Scheduler* scheduler;
    double seconds;
    WaitClock clock = WaitClock::GameTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        const double now = clock == WaitClock::GameTime ? scheduler->gameTime() : scheduler->unscaledTime();
        scheduler->SuspendCurrent(h, clock, now + seconds);
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame's routine phase.
struct WaitForNextFrame {
    Scheduler* scheduler;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        scheduler->SuspendCurrent(h, WaitClock::Frames, static_cast<double>(scheduler->frameCount()));
    }
    void await_resume() const noexcept {}
};

// co_await on an HTTP request: resumes with its reply; the reply of a dead routine is dropped.
struct WaitForReply {
    Scheduler* scheduler;
    HttpClient* client;
    HttpRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    HttpReply await_resume() const { return scheduler->TakeReply(); }
};

} // namespace platform
