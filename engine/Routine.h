// Timed routines: C++20 coroutines started on a component and resumed by the World's frame loop.
//
//   Routine Fade() {
//       co_await WaitForSeconds{1.0};      // game seconds: stands still at time scale 0
//       co_await WaitForSecondsRealtime{0.5};
//       co_await NextFrame{};
//       co_await WaitUntil{[this] { return loaded; }};
//       co_await Blink();                  // nested routine: resumes here when it ends
//   }
//
// Rules every caller can rely on:
// - A routine runs synchronously up to its first wait when it is started.
// - A wait set during frame F is checked first in the resume pass of frame F + 1, so a routine never
//   resumes twice in one pass and routines started during a pass wait for the next one.
// - Routines resume in start order.
// - Stopping destroys the coroutine frame (and every nested routine) at once, or right after its
//   current resume returns when a routine stops itself; handles of stopped routines go stale safely.
// - An exception escaping a routine ends it with an error line in the log; it never reaches the loop.
//
// A routine's frame outlives the call that made it: take parameters by value (or point at things that
// outlive the routine), and don't start a capturing lambda coroutine, whose captures die with the lambda.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using OwnerId = std::uint64_t;  // a component's id; never reused

// Names one started routine. Stays valid to pass around after the routine ended: it just matches nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class RoutineRunner;
class Routine;
struct WaitForSeconds;
struct WaitForSecondsRealtime;
struct NextFrame;
struct WaitForFixedUpdate;
struct WaitUntil;
struct WaitWhile;

namespace detail {

// Only these can be awaited inside a routine: anything else would suspend it with nobody to resume it.
template <class T>
concept RoutineAwaitable = std::same_as<std::remove_cvref_t<T>, WaitForSeconds> ||
    std::same_as<std::remove_cvref_t<T>, WaitForSecondsRealtime> ||
    std::same_as<std::remove_cvref_t<T>, NextFrame> ||
    std::same_as<std::remove_cvref_t<T>, WaitForFixedUpdate> ||
    std::same_as<std::remove_cvref_t<T>, WaitUntil> || std::same_as<std::remove_cvref_t<T>, WaitWhile> ||
    std::same_as<std::remove_cvref_t<T>, Routine>;

enum class WaitKind { None, Frame, Fixed, GameSeconds, RealSeconds, Until, While };

// What a started routine waits for. One per started routine, shared by all frames of its nested chain;
// the runner owns it, so it outlives every coroutine frame that points at it.
struct RoutineState {
    RoutineRunner* runner = nullptr;
    WaitKind kind = WaitKind::None;
    std::uint64_t armedIn = 0;                         // frame or physics-tick serial when the wait was set
    double deadline = 0;                               // seconds on the clock of `kind`
    const std::function<bool()>* predicate = nullptr;  // lives in the awaiting frame
    std::coroutine_handle<> leaf;                      // innermost frame: the one to resume
};

}  // namespace detail

// The return type of every routine. Move-only; owns its coroutine frame until it is started.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() { error = std::current_exception(); }
        template <detail::RoutineAwaitable A>
        A&& await_transform(A&& awaitable) const noexcept {
            return static_cast<A&&>(awaitable);
        }
    };

    // co_await of a nested routine: runs it at once, resumes the awaiting routine when it ends,
    // and rethrows whatever it threw.
    struct NestedAwaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() const;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

private:
    friend class RoutineRunner;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

// --- awaitables ------------------------------------------------------------------------------------

// Waits `seconds` of game time; never resumes while the time scale is 0. Zero or less: one frame.
struct WaitForSeconds {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits `seconds` of real (unscaled) time; runs through pauses.
struct WaitForSecondsRealtime {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits for the next frame's resume pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits for the end of the next physics tick (none come while the time scale is 0).
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until `predicate` returns true; checked once per frame, from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits while `predicate` returns true; checked once per frame, from the next frame on.
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// --- scheduler -------------------------------------------------------------------------------------

// Owns every started routine and resumes them. The World owns one and drives it each frame:
//   BeginFrame(time, unscaledTime)   at the start of a frame, once the clocks have advanced;
//   ResumeFixed(fixedTime)           after each physics tick;
//   ResumeFrame(time, unscaledTime)  after the Update pass and the scheduled calls.
// Times are in seconds. Components start and stop routines through their own StartCoroutine family.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // --- starting and stopping ---
    // Runs `routine` up to its first wait. An empty routine, or one started while the runner shuts
    // down, yields an empty handle.
    RoutineHandle Start(OwnerId owner, Routine routine, std::string name = {});
    void Stop(RoutineHandle handle);
    // Stops every routine of `owner` started under `name` (an empty name matches none).
    void Stop(OwnerId owner, std::string_view name);
    void StopAll(OwnerId owner);
    bool IsRunning(RoutineHandle handle) const;
    // Live routines of every owner.
    std::size_t size() const;

    // --- driving ---
    // Starts a new frame: waits set from now on belong to it. Without a BeginFrame, each ResumeFrame
    // counts as a frame of its own (handy for tests driving the runner alone).
    void BeginFrame(double gameTime, double realTime);
    void ResumeFixed(double gameTime);
    void ResumeFrame(double gameTime, double realTime);

private:
    friend struct WaitForSeconds;
    friend struct WaitForSecondsRealtime;
    friend struct NextFrame;
    friend struct WaitForFixedUpdate;
    friend struct WaitUntil;
    friend struct WaitWhile;

    struct Entry {
        std::uint64_t id = 0;
        OwnerId owner = 0;
        std::string name;
        Routine::Handle top;  // empty once finished or stopped
        detail::RoutineState state;
        bool running = false;  // inside a resume or a predicate check
        bool stopRequested = false;
    };

    // Keeps entries_ from being compacted while someone walks it or runs routine code.
    struct Busy {
        explicit Busy(RoutineRunner& r) : runner(r) { ++runner.busy_; }
        ~Busy();
        RoutineRunner& runner;
    };

    static void Arm(Routine::Handle h, detail::WaitKind kind, double seconds,
                    const std::function<bool()>* predicate);
    Entry* Find(std::uint64_t id) const;
    bool IsDue(Entry& e, bool fixedPass);
    void Resume(Entry& e);
    void Kill(Entry& e);
    void Finish(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // in start order, hence sorted by id
    std::uint64_t nextId_ = 1;
    std::uint64_t frame_ = 0;
    std::uint64_t fixedTick_ = 0;
    bool frameBegun_ = false;
    double gameTime_ = 0;
    double realTime_ = 0;
    std::size_t live_ = 0;
    int busy_ = 0;
    bool dead_ = false;  // some entry finished: compact when no longer busy
    bool closing_ = false;
};

}  // namespace engine
