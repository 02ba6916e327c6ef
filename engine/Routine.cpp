/*
 * Drives suspended coroutines from one list of entries. Start stores an entry and runs its
 * coroutine; each co_await then goes through Arm, which records in the entry's shared state what
 * is awaited and which frame to wake. The resume passes walk the list, ask IsDue, and hand due
 * entries to Resume, which ends in Finish or Kill when the routine is over. Those two empty the
 * entry's handle but leave it listed, and Compact erases it once no Busy guard is alive. That lets
 * routine code start or stop routines in the middle of a pass.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

// Game and real clocks are sums of frame steps; without a little slack a wait of exactly N steps
// could resume one frame late on rounding alone.
constexpr double kClockSlack = 1e-6;

std::string Describe(std::string_view name, OwnerId owner) {
    if (!name.empty()) return "Routine \"" + std::string(name) + "\"";
    return "A routine of component " + std::to_string(owner);
}

// The stored error has no readable type, so it is thrown again to sort it by catch clause. The
// pointer must not be null: one caller passes the exception being handled, the other tests the
// promise's error first.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

// --- Routine ---------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    // On self-assignment the frame would be destroyed and its dangling handle then stored back.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The frame stays suspended at its end instead of freeing itself, so done() and the promise's
// error can still be read. Returning a handle makes that coroutine run next: the awaiting routine
// if there is one, otherwise a no-op that lets the resume() call in Resume return.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation) return next;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
    assert(outer.promise().state && "a nested routine must be awaited inside a started routine");
    // Sharing the state lets a wait inside the nested routine set the leaf to the inner frame, so
    // the next pass wakes that one and not the outer.
    inner.promise().state = outer.promise().state;
    inner.promise().continuation = outer;
    return inner;
}

void Routine::NestedAwaiter::await_resume() const {
    // An empty nested routine has no promise to read; its await just continues.
    if (inner && inner.promise().error) std::rethrow_exception(inner.promise().error);
}

// --- awaitables ------------------------------------------------------------------------------------

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineRunner::Arm(h, detail::WaitKind::GameSeconds, seconds, nullptr);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    RoutineRunner::Arm(h, detail::WaitKind::RealSeconds, seconds, nullptr);
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineRunner::Arm(h, detail::WaitKind::Frame, 0, nullptr);
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const noexcept {
    RoutineRunner::Arm(h, detail::WaitKind::Fixed, 0, nullptr);
}
void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    // The pointer stays valid through the wait because the awaited object lives in the suspended
    // coroutine frame.
    RoutineRunner::Arm(h, detail::WaitKind::Until, 0, &predicate);
}
void WaitWhile::await_suspend(Routine::Handle h) const noexcept {
    RoutineRunner::Arm(h, detail::WaitKind::While, 0, &predicate);
}

// --- RoutineRunner ---------------------------------------------------------------------------------

RoutineRunner::Busy::~Busy() {
    // Guards nest: a Resume inside a pass takes the count from 1 to 2 and back to 1, so nothing is
    // erased until the pass's own guard brings it to 0.
    if (--runner.busy_ == 0 && runner.dead_) runner.Compact();
}

RoutineRunner::~RoutineRunner() {
    closing_ = true;
    ++busy_;  // routine destructors may call back in; never compact under the loop
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (auto h = std::exchange(entries_[i]->top, {})) h.destroy();
    }
}

void RoutineRunner::Arm(Routine::Handle h, detail::WaitKind kind, double seconds,
                        const std::function<bool()>* predicate) {
    detail::RoutineState* s = h.promise().state;
    assert(s && s->runner && "routines only wait once started on a RoutineRunner");
    const RoutineRunner& r = *s->runner;
    s->kind = kind;
    s->leaf = h;
    s->predicate = predicate;
    // A pass takes waits whose serial is below the current one. Set during frame 6, a wait is
    // skipped by frame 6's pass and first looked at in frame 7.
    s->armedIn = kind == detail::WaitKind::Fixed ? r.fixedTick_ : r.frame_;
    s->deadline = kind == detail::WaitKind::GameSeconds   ? r.gameTime_ + seconds
                  : kind == detail::WaitKind::RealSeconds ? r.realTime_ + seconds
                                                          : 0.0;
}

RoutineHandle RoutineRunner::Start(OwnerId owner, Routine routine, std::string name) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    // Release has already taken the frame from the Routine object, so it must be destroyed here or
    // it would leak.
    if (closing_) {
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<Entry>();
    Entry& e = *entry;
    e.id = nextId_++;
    e.owner = owner;
    e.name = std::move(name);
    e.top = h;
    e.state.runner = this;
    e.state.leaf = h;
    // Must be set before the first resume, since Arm reaches the runner through it.
    h.promise().state = &e.state;
    entries_.push_back(std::move(entry));
    ++live_;
    const RoutineHandle handle{e.id};
    Resume(e);  // may finish and free `e`
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (Entry* e = Find(handle.id)) Kill(*e);
}

void RoutineRunner::Stop(OwnerId owner, std::string_view name) {
    // Unnamed routines store an empty name, so without this line an empty argument would stop all
    // of the owner's unnamed ones.
    if (name.empty()) return;
    Busy busy(*this);
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.owner == owner && e.name == name) Kill(e);
    }
}

void RoutineRunner::StopAll(OwnerId owner) {
    Busy busy(*this);
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.owner == owner) Kill(e);
    }
}

// Turns false as soon as a stop is requested, while size() still counts the routine until Kill
// removes its frame.
bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle.id);
    return e && !e->stopRequested;
}

std::size_t RoutineRunner::size() const {
    return live_;
}

void RoutineRunner::BeginFrame(double gameTime, double realTime) {
    ++frame_;
    frameBegun_ = true;
    gameTime_ = gameTime;
    realTime_ = realTime;
}

void RoutineRunner::ResumeFixed(double gameTime) {
    ++fixedTick_;
    const double frameTime = gameTime_;
    // With a tick time of 4.02, a one-second wait set here is due at 5.02, whatever the frame
    // clock reads.
    gameTime_ = gameTime;  // waits set inside a physics tick count from the tick's time
    {
        Busy busy(*this);
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = *entries_[i];
            if (IsDue(e, true)) Resume(e);
        }
    }
    gameTime_ = frameTime;
}

void RoutineRunner::ResumeFrame(double gameTime, double realTime) {
    if (!frameBegun_) ++frame_;
    frameBegun_ = false;
    gameTime_ = gameTime;
    realTime_ = realTime;
    Busy busy(*this);
    const std::size_t n = entries_.size();  // routines started during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (IsDue(e, false)) Resume(e);
    }
}

// Binary search, which relies on ids rising along the list. An ended entry not yet compacted has
// an empty top and counts as not found.
RoutineRunner::Entry* RoutineRunner::Find(std::uint64_t id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const std::unique_ptr<Entry>& e, std::uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id || !(*it)->top) return nullptr;
    return it->get();
}

bool RoutineRunner::IsDue(Entry& e, bool fixedPass) {
    using detail::WaitKind;
    const detail::RoutineState& s = e.state;
    if (!e.top || e.running) return false;
    if (fixedPass) return s.kind == WaitKind::Fixed && s.armedIn < fixedTick_;
    if (s.kind == WaitKind::None || s.kind == WaitKind::Fixed || s.armedIn >= frame_) return false;
    switch (s.kind) {
        case WaitKind::Frame:
            return true;
        case WaitKind::GameSeconds:
            // With a deadline of 2.0, a clock that summed to 1.9999999 still passes.
            return gameTime_ + kClockSlack >= s.deadline;
        case WaitKind::RealSeconds:
            return realTime_ + kClockSlack >= s.deadline;
        case WaitKind::Until:
        case WaitKind::While:
            break;
        case WaitKind::None:
        case WaitKind::Fixed:
            return false;
    }
    // The predicate is game code: it may stop this routine or throw.
    bool value = false;
    // Makes Kill set a flag instead of destroying the frame, which holds the very predicate being
    // called.
    e.running = true;
    try {
        value = (*s.predicate)();
    } catch (...) {
        Log::Error(Describe(e.name, e.owner) +
                   " ended: its wait condition threw: " + ErrorText(std::current_exception()));
        e.stopRequested = true;
    }
    e.running = false;
    // The entry outlives this Kill because the calling pass holds a Busy guard; false keeps the
    // pass from resuming an empty handle.
    if (e.stopRequested) {
        Kill(e);
        return false;
    }
    return s.kind == WaitKind::Until ? value : !value;
}

void RoutineRunner::Resume(Entry& e) {
    Busy busy(*this);
    e.running = true;
    e.state.kind = detail::WaitKind::None;
    e.state.leaf.resume();
    // Cleared before Kill below, which would otherwise just set the flag again and leave the
    // routine alive.
    e.running = false;
    // Tested before the stop flag, so a routine that stopped itself and then threw still gets its
    // error logged.
    if (e.top.done()) {
        Finish(e);
    } else if (e.stopRequested) {
        Kill(e);
    }
}

void RoutineRunner::Kill(Entry& e) {
    if (!e.top) return;
    if (e.running) {
        e.stopRequested = true;  // a routine stopping itself: its frame goes once the resume returns
        return;
    }
    // Emptied before the destroy, so destructors that call back into Stop find nothing left to
    // kill. Destroying the top frame also destroys the nested routines it holds.
    Routine::Handle h = std::exchange(e.top, {});
    --live_;
    dead_ = true;
    Busy busy(*this);
    h.destroy();
}

void RoutineRunner::Finish(Entry& e) {
    Routine::Handle h = std::exchange(e.top, {});
    --live_;
    dead_ = true;
    // The error lives in the promise, so it is logged before the frame goes.
    if (h.promise().error) {
        Log::Error(Describe(e.name, e.owner) + " ended by an exception: " + ErrorText(h.promise().error));
    }
    Busy busy(*this);
    h.destroy();
}

void RoutineRunner::Compact() {
    dead_ = false;
    // Keeps the order of the remaining entries, which Find depends on.
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->top; });
}

}  // namespace engine
