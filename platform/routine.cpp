// The routine scheduler: ownership, waking by clock, reply delivery and error reporting.
#include "platform/routine.h"

#include <vector>

#include "platform/scene.h"

namespace platform {

namespace {
// Lets a wait end although rounding leaves the clock a little short: with until at 4.5, a clock
// reading 4.4999995 already counts as due.
constexpr double kTimeEpsilon = 1e-6;
}

Scheduler::~Scheduler() {
    StopEverything();
}

// Takes the frame over from the Routine, so from here the entry's top handle is what Finish,
// StopAll or StopEverything destroys. Resume runs the coroutine to its first wait before Start
// returns; an empty routine adds no entry.
void Scheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return;
    entries_.push_back(
        Entry{nextId_++, Ref<Component>(&owner), &owner, handle, handle, WaitClock::Frames, -1, {}});
    Resume(std::prev(entries_.end()));
}

void Scheduler::Resume(Iter it) {
    // A routine may start another while it runs, which nests a second Resume, so the outer current
    // entry is put back afterwards.
    Entry* saved = current_;
    current_ = &*it;
    it->clock = WaitClock::Reply;
    it->until = 0;
    it->running = true;
    // Cleared before resuming, so an empty resumeAt marks a routine that is not waiting;
    // SuspendCurrent fills it again at the next wait.
    auto at = std::exchange(it->resumeAt, {});
    at.resume();
    it->running = false;
    current_ = saved;
    if (it->top.done()) Finish(it);
}

void Scheduler::Finish(Iter it) {
    // The promise lives in the frame, so the error is copied out before destroy frees it.
    std::exception_ptr error = it->top.promise().error;
    it->top.destroy();
    entries_.erase(it);
    if (!error || !reportError) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reportError(std::string("routine stopped: ") + e.what());
    } catch (...) {
        reportError("routine stopped by an unknown error");
    }
}

void Scheduler::ResumeDue() {
    const double game = gameTime(), unscaled = unscaledTime();
    const auto frame = static_cast<double>(frameCount());
    std::vector<std::uint64_t> due;
    for (const Entry& e : entries_) {
        if (!e.resumeAt) continue;
        // A frame wait stores the frame it began in, hence the strict comparison: begun in frame
        // 10, it is due in frame 11.
        const bool ready = (e.clock == WaitClock::GameTime && game + kTimeEpsilon >= e.until) ||
                           (e.clock == WaitClock::UnscaledTime && unscaled + kTimeEpsilon >= e.until) ||
                           (e.clock == WaitClock::Frames && frame > e.until);
        if (ready) due.push_back(e.id);
    }
    // Resuming may start or end other routines, so look each one up again.
    for (std::uint64_t id : due) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->id != id) continue;
            if (!it->owner) {
                Finish(it);
            } else if (it->resumeAt) {
                Resume(it);
            }
            break;
        }
    }
}

void Scheduler::StopAll(const Component& owner) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A coroutine must not be destroyed while it runs, so a running one stays listed;
        // ResumeDue and DeliverReply check its owner before they would wake it again.
        if (it->ownerKey == &owner && !it->running) {
            it->top.destroy();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::StopEverything() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->running) {
            ++it;
            continue;
        }
        it->top.destroy();
        it = entries_.erase(it);
    }
}

void Scheduler::SuspendCurrent(std::coroutine_handle<> at, WaitClock clock, double until) {
    if (!current_) return;
    current_->resumeAt = at;
    current_->clock = clock;
    current_->until = until;
}

std::uint64_t Scheduler::CurrentId() const {
    return current_ ? current_->id : 0;
}

void Scheduler::DeliverReply(std::uint64_t id, HttpReply reply) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id != id) continue;
        if (!it->owner) {
            Finish(it);
            return;
        }
        if (it->clock != WaitClock::Reply || !it->resumeAt) return;
        it->reply = std::move(reply);
        Resume(it);
        return;
    }
}

HttpReply Scheduler::TakeReply() {
    if (!current_ || !current_->reply) return HttpReply{0, "", "no reply"};
    HttpReply reply = std::move(*current_->reply);
    // Moving the value out leaves the optional filled, so reset keeps a later wait from taking the
    // same reply twice.
    current_->reply.reset();
    return reply;
}

void WaitForReply::await_suspend(std::coroutine_handle<> h) {
    scheduler->SuspendCurrent(h, WaitClock::Reply, 0);
    const std::uint64_t id = scheduler->CurrentId();
    Scheduler* s = scheduler;
    // The lambda holds the scheduler and the id, not this awaiter, which lives in the coroutine
    // frame and may be gone before the reply comes; DeliverReply then finds no entry and drops it.
    client->Send(std::move(request), [s, id](const HttpReply& reply) { s->DeliverReply(id, reply); });
}

} // namespace platform
