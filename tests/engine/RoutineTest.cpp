/*
 * Drives RoutineRunner by hand and checks when coroutines resume, in what order, and when their
 * frames are destroyed. Start runs a routine at once up to its first wait; after that BeginFrame
 * sets the clocks for a frame and ResumeFrame wakes the routines whose wait is over, while
 * ResumeFixed serves waits for a physics tick. Bodies report through references to counters, flags
 * or logs owned by the test. Lambda bodies take those as parameters because parameters are kept in
 * the coroutine frame, while captures live in the closure, which here is often a temporary gone
 * before the first resume.
 */
#include "engine/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// Drives a runner the way the World does: frames of 1/60 s, time scale applied to game time only.
struct Loop {
    RoutineRunner runner;
    double game = 0;
    double real = 0;
    double timeScale = 1;

    // Real time advances by dt whatever the scale, so a scale of 0 freezes game alone. BeginFrame
    // has to come first, since it opens the frame that ResumeFrame then serves.
    void Frame(double dt = 1.0 / 60) {
        real += dt;
        game += dt * timeScale;
        runner.BeginFrame(game, real);
        runner.ResumeFrame(game, real);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

// Counts live instances: a leaked or double-destroyed frame shows in the count.
struct Alive {
    explicit Alive(int& c) : count(c) { ++count; }
    ~Alive() { --count; }
    int& count;
};

// Takes tag by value so that the coroutine frame holds its own copy: the string made from a
// literal at the call is gone when the routine resumes. The log is only referenced and has to
// outlive the routine's last resume.
Routine Record(std::vector<std::string>& log, std::string tag) {
    log.push_back(tag + ":start");
    co_await NextFrame{};
    log.push_back(tag + ":1");
    co_await NextFrame{};
    log.push_back(tag + ":2");
}

TEST(RoutineTest, RunsToFirstWaitAtStartThenInStartOrder) {
    Loop loop;
    std::vector<std::string> log;
    loop.runner.Start(1, Record(log, "a"));
    loop.runner.Start(2, Record(log, "b"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start"}));
    EXPECT_EQ(loop.runner.size(), 2u);
    loop.Frames(2);
    // Each frame is one pass over the routines in start order, so the entries interleave. The
    // second resume ends both bodies, and the runner drops them.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start", "a:1", "b:1", "a:2", "b:2"}));
    EXPECT_EQ(loop.runner.size(), 0u);
}

TEST(RoutineTest, GameSecondWaitStandsStillAtTimeScaleZeroWhileRealTimeWaitRuns) {
    Loop loop;
    bool gameDone = false;
    bool realDone = false;
    loop.runner.Start(1, [](bool& done) -> Routine {
        co_await WaitForSeconds{1.0};
        done = true;
    }(gameDone));
    loop.runner.Start(1, [](bool& done) -> Routine {
        co_await WaitForSecondsRealtime{1.0};
        done = true;
    }(realDone));

    loop.timeScale = 0;
    loop.Frames(600);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);

    loop.timeScale = 1;
    loop.Frames(59);
    EXPECT_FALSE(gameDone);
    loop.Frame();  // exactly one game second after the start
    EXPECT_TRUE(gameDone);
}

TEST(RoutineTest, WaitsResumeOnTheirOwnClock) {
    struct Case {
        const char* name;
        // A closure with captures must outlive the routine it makes, because the coroutine may
        // reach flag through its closure after the call has returned. The cases vector keeps the
        // closures for the whole loop.
        std::function<Routine(int&)> body;
        int framesBeforeResume;
    };
    bool flag = false;
    const std::vector<Case> cases = {
        {"next frame",
         [](int& n) -> Routine {
             co_await NextFrame{};
             ++n;
         },
         1},
        {"zero seconds still waits a frame",
         [](int& n) -> Routine {
             co_await WaitForSeconds{0};
             ++n;
         },
         1},
        {"game seconds",
         [](int& n) -> Routine {
             co_await WaitForSeconds{0.1};
             ++n;
         },
         6},
        {"real seconds",
         [](int& n) -> Routine {
             co_await WaitForSecondsRealtime{0.1};
             ++n;
         },
         6},
        {"wait until",
         [&flag](int& n) -> Routine {
             co_await WaitUntil{[&flag] { return flag; }};
             ++n;
         },
         4},
        {"wait while",
         [&flag](int& n) -> Routine {
             co_await WaitWhile{[&flag] { return !flag; }};
             ++n;
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop;
        flag = false;
        int steps = 0;
        loop.runner.Start(1, c.body(steps));
        for (int frame = 1; frame <= 10; ++frame) {
            // Set before the fourth frame, so the condition is first seen as met in that frame's
            // resume, which gives the 4 in the table.
            if (frame == 4) flag = true;
            loop.Frame();
            // Checked after each of ten frames, which catches a resume that comes early, late or
            // twice: with 6, steps must be 0 after frame 5 (0.083 s) and 1 from frame 6 (0.1 s).
            EXPECT_EQ(steps, frame >= c.framesBeforeResume ? 1 : 0) << "after frame " << frame;
        }
    }
}

TEST(RoutineTest, FixedWaitResumesOnlyOnPhysicsTicks) {
    Loop loop;
    int ticks = 0;
    loop.runner.Start(1, [](int& n) -> Routine {
        for (;;) {
            // The loop waits again straight after each resume; that new wait has to belong to the
            // next tick, or one ResumeFixed call would never finish.
            co_await WaitForFixedUpdate{};
            ++n;
        }
    }(ticks));
    loop.Frames(5);
    EXPECT_EQ(ticks, 0);
    loop.runner.ResumeFixed(0.02);
    loop.runner.ResumeFixed(0.04);
    EXPECT_EQ(ticks, 2);  // once per tick, not twice in one tick
}

TEST(RoutineTest, StartedAfterTheFrameBeganWaitsForTheNextFrame) {
    RoutineRunner runner;
    int steps = 0;
    // The frame is opened before Start, unlike in the tests that use Loop, where Start comes
    // before BeginFrame and a one-frame wait ends in that very frame.
    runner.BeginFrame(1.0, 1.0);
    runner.Start(1, [](int& n) -> Routine {
        co_await NextFrame{};
        ++n;
        co_await WaitForSeconds{0};
        ++n;
    }(steps));
    runner.ResumeFrame(1.0, 1.0);  // same frame as the start (an Update call)
    EXPECT_EQ(steps, 0);
    runner.BeginFrame(1.1, 1.1);
    runner.ResumeFrame(1.1, 1.1);
    EXPECT_EQ(steps, 1);
    runner.BeginFrame(1.2, 1.2);
    runner.ResumeFrame(1.2, 1.2);
    EXPECT_EQ(steps, 2);
}

TEST(RoutineTest, GameSecondsCountFromTheTimeTheWaitWasSet) {
    RoutineRunner runner;
    bool done = false;
    // The runner's clock stands at 10.0 when the wait is set, so it is due at 11.0. Counted from
    // zero, it would already be over at 10.9.
    runner.BeginFrame(10.0, 10.0);
    runner.Start(1, [](bool& d) -> Routine {
        co_await WaitForSeconds{1.0};
        d = true;
    }(done));
    runner.ResumeFrame(10.0, 10.0);
    runner.BeginFrame(10.9, 10.9);
    runner.ResumeFrame(10.9, 10.9);
    EXPECT_FALSE(done);
    runner.BeginFrame(11.0, 11.0);
    runner.ResumeFrame(11.0, 11.0);
    EXPECT_TRUE(done);
}

Routine Inner(std::vector<std::string>& log, int& alive) {
    Alive guard(alive);
    log.push_back("inner:start");
    co_await NextFrame{};
    log.push_back("inner:end");
}

Routine Outer(std::vector<std::string>& log, int& alive) {
    Alive guard(alive);
    log.push_back("outer:start");
    // The nested routine starts inside this co_await and runs to its own first wait, so both
    // guards exist before Start returns.
    co_await Inner(log, alive);
    log.push_back("outer:after");
    co_await NextFrame{};
    log.push_back("outer:end");
}

TEST(RoutineTest, NestedRoutineResumesItsCallerWhenItEnds) {
    Loop loop;
    std::vector<std::string> log;
    int alive = 0;
    loop.runner.Start(1, Outer(log, alive));
    EXPECT_EQ(log, (std::vector<std::string>{"outer:start", "inner:start"}));
    EXPECT_EQ(alive, 2);
    // One resume ends Inner, whose guard goes, and carries on in Outer up to its NextFrame,
    // without a frame in between.
    loop.Frame();
    EXPECT_EQ(log.back(), "outer:after");
    EXPECT_EQ(alive, 1);
    loop.Frame();
    EXPECT_EQ(log.back(), "outer:end");
    EXPECT_EQ(alive, 0);
}

TEST(RoutineTest, StoppingTheOuterRoutineDestroysTheNestedOne) {
    Loop loop;
    std::vector<std::string> log;
    int alive = 0;
    RoutineHandle h = loop.runner.Start(1, Outer(log, alive));
    EXPECT_EQ(alive, 2);
    // The handle names the outer routine, but both frames have to go at once; destroying them runs
    // the guards' destructors, which brings alive to 0.
    loop.runner.Stop(h);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(loop.runner.IsRunning(h));
    loop.Frames(3);
    EXPECT_EQ(log.size(), 2u);
    loop.runner.Stop(h);  // stale handle: no effect
}

Routine Forever(int& alive, int& steps) {
    Alive guard(alive);
    for (;;) {
        co_await NextFrame{};
        ++steps;
    }
}

TEST(RoutineTest, StopByHandleNameAndOwner) {
    Loop loop;
    int alive = 0;
    int steps = 0;
    RoutineHandle a = loop.runner.Start(1, Forever(alive, steps), "Blink");
    RoutineHandle b = loop.runner.Start(1, Forever(alive, steps), "Blink");
    RoutineHandle c = loop.runner.Start(1, Forever(alive, steps), "Fade");
    RoutineHandle d = loop.runner.Start(2, Forever(alive, steps), "Blink");
    RoutineHandle e = loop.runner.Start(2, Forever(alive, steps));
    EXPECT_EQ(alive, 5);

    // A name is matched within one owner: both routines named Blink under 1 end, while the one
    // under 2 goes on.
    loop.runner.Stop(1, "Blink");
    EXPECT_FALSE(loop.runner.IsRunning(a));
    EXPECT_FALSE(loop.runner.IsRunning(b));
    EXPECT_TRUE(loop.runner.IsRunning(c));
    EXPECT_TRUE(loop.runner.IsRunning(d));
    loop.runner.Stop(2, "");  // unnamed routines aren't stopped by name
    EXPECT_TRUE(loop.runner.IsRunning(e));

    loop.runner.StopAll(2);
    EXPECT_FALSE(loop.runner.IsRunning(d));
    EXPECT_FALSE(loop.runner.IsRunning(e));
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(loop.runner.size(), 1u);

    loop.Frame();
    EXPECT_EQ(steps, 1);
}

TEST(RoutineTest, StoppingAndStartingFromInsideAResume) {
    Loop loop;
    RoutineRunner& runner = loop.runner;
    int alive = 0;
    int steps = 0;
    int childSteps = 0;
    // Declared ahead of the bodies, which hold references to them. The handles are filled in when
    // Start returns, and the bodies read them only after their first wait.
    RoutineHandle self;
    RoutineHandle victim;

    // Stops itself mid-body: the rest of the body after the next wait never runs.
    self = runner.Start(1, [](RoutineRunner& r, RoutineHandle& me, int& a, int& s) -> Routine {
        Alive guard(a);
        co_await NextFrame{};
        // Stopping the running routine mustn't destroy its frame on the spot, because the body
        // goes on using it until the next wait.
        r.Stop(me);
        ++s;  // the current resume runs on to the next wait
        co_await NextFrame{};
        s += 100;
    }(runner, self, alive, steps));
    // Stops a later routine and starts a new one in the same pass.
    runner.Start(1, [](RoutineRunner& r, RoutineHandle& v, int& a, int& cs) -> Routine {
        co_await NextFrame{};
        r.Stop(v);
        r.Start(3, [](int& a2, int& n) -> Routine {
            Alive guard(a2);
            for (;;) {
                ++n;
                co_await NextFrame{};
            }
        }(a, cs));
    }(runner, victim, alive, childSteps));
    victim = runner.Start(2, Forever(alive, steps));
    // Counts self and the victim; the second routine has no guard and its child hasn't been
    // started yet.
    EXPECT_EQ(alive, 2);

    loop.Frame();
    EXPECT_EQ(steps, 1);       // the victim was stopped before its turn
    EXPECT_EQ(childSteps, 1);  // ran to its first wait at start, not resumed again in the same pass
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(runner.IsRunning(self));
    EXPECT_FALSE(runner.IsRunning(victim));
    loop.Frames(2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(childSteps, 3);
}

TEST(RoutineTest, PredicateThatStopsItsOwnRoutine) {
    Loop loop;
    int alive = 0;
    bool after = false;
    RoutineHandle h;
    h = loop.runner.Start(1, [](RoutineRunner& r, RoutineHandle& me, int& a, bool& done) -> Routine {
        Alive guard(a);
        co_await WaitUntil{[&] {
            // Runs while the runner is deciding whether to resume this routine, so the true
            // returned next must not wake a body that is already stopped.
            r.Stop(me);
            return true;
        }};
        done = true;
    }(loop.runner, h, alive, after));
    loop.Frame();
    EXPECT_FALSE(after);
    EXPECT_EQ(alive, 0);
}

TEST(RoutineTest, ExceptionsEndTheRoutineWithALogLineAndNestedOnesReachTheCaller) {
    Loop loop;
    LogCapture capture;
    bool caught = false;
    int others = 0;
    int alive = 0;
    loop.runner.Start(
        1,
        [](int& a) -> Routine {
            Alive guard(a);
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }(alive),
        "Explode");
    loop.runner.Start(1, [](bool& c) -> Routine {
        try {
            // The exception leaves the nested body during a resume and comes out of this co_await,
            // so an ordinary try block in the caller handles it.
            co_await []() -> Routine {
                co_await NextFrame{};
                throw std::runtime_error("inner");
            }();
        } catch (const std::runtime_error& e) {
            c = std::string(e.what()) == "inner";
        }
    }(caught));
    loop.runner.Start(1, [](int& n) -> Routine {
        co_await WaitUntil{[]() -> bool { throw std::logic_error("bad condition"); }};
        n = -1;
    }(others));
    // Started last, so it is resumed after the failing ones in each pass; its count shows that an
    // exception doesn't cut the pass short.
    loop.runner.Start(2, [](int& n) -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        ++n;
    }(others));

    loop.Frames(2);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine \"Explode\" ended by an exception: boom"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "bad condition"));
    EXPECT_TRUE(caught);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(loop.runner.size(), 0u);
}

TEST(RoutineTest, DestroyingTheRunnerFreesSuspendedRoutines) {
    int alive = 0;
    int steps = 0;
    {
        RoutineRunner runner;
        runner.Start(1, Forever(alive, steps));
        runner.Start(1, [](int& a) -> Routine {
            Alive guard(a);
            co_await WaitForSeconds{100};
        }(alive));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(RoutineTest, EmptyAndFinishedRoutines) {
    RoutineRunner runner;
    EXPECT_FALSE(runner.Start(1, Routine{}));
    int n = 0;
    RoutineHandle h = runner.Start(1, [](int& x) -> Routine {
        ++x;
        co_return;
    }(n));
    // A true handle says that a routine was started, not that it still runs: this one ended inside
    // Start.
    EXPECT_TRUE(h);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(runner.IsRunning(h));
    EXPECT_EQ(runner.size(), 0u);
}

}  // namespace
}  // namespace engine
