// The frame loop's clocks: fixed-step accumulator, time scale, maximum frame time, and how routines
// and scheduled calls on components follow them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Application.h"
#include "engine/HeadlessLoop.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Records what the clocks say inside a fixed tick. Later ticks overwrite earlier ones, so a test
// sees the last tick of a step; -1 means that none has run.
struct Counter : Component {
    int fixed = 0, frames = 0;
    float fixedTimeSeen = -1, fixedDeltaSeen = -1;
    void FixedUpdate() override {
        ++fixed;
        fixedTimeSeen = Time::time();
        fixedDeltaSeen = Time::deltaTime();
    }
    void Update() override { ++frames; }
};

class WorldClockTest : public ::testing::Test {
protected:
    // Must stay above `counter`: members are initialised in declaration order, and
    // GameObject::Create takes no world argument, so one has to exist by then.
    World world;
    Counter& counter = GameObject::Create("counter").AddComponent<Counter>();
};

TEST_F(WorldClockTest, FixedStepsFollowGameTimeThroughTheAccumulator) {
    struct Case {
        double frame;
        int frames;
        int fixed;
    };
    // 60 frames of 1/60 s are 1 s: 50 ticks of 0.02 s, whatever the binary rounding of 1/60.
    for (Case c : {Case{1.0 / 60.0, 60, 50}, Case{0.05, 10, 25}, Case{0.01, 7, 3}}) {
        // A new world for each case, so no leftover tick time leaks from one into the next.
        World w;
        auto& k = GameObject::Create("k").AddComponent<Counter>();
        for (int i = 0; i < c.frames; ++i) w.Step(c.frame);
        EXPECT_EQ(k.fixed, c.fixed) << "frame " << c.frame;
        EXPECT_EQ(k.frames, c.frames);
    }
}

TEST_F(WorldClockTest, DuringAPhysicsTickTimeReportsThePhysicsClock) {
    world.Step(0.05);  // two ticks, at 0.02 and 0.04
    // Inside the tick the clock reads 0.04, the last tick's time; after the step it is back at the
    // frame's 0.05. The remaining 0.01 s waits for a later frame.
    EXPECT_FLOAT_EQ(counter.fixedTimeSeen, 0.04f);
    EXPECT_FLOAT_EQ(counter.fixedDeltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

TEST_F(WorldClockTest, TimeScaleZeroStopsGameTimeAndTicksButNotRealTime) {
    world.Step(0.1);
    Time::SetTimeScale(0);
    // Kept as a baseline, because the first step has already run ticks of its own.
    int fixedBefore = counter.fixed;
    for (int i = 0; i < 30; ++i) world.Step(0.1);
    EXPECT_EQ(counter.fixed, fixedBefore);
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime(), 3.1f, 1e-4);
    EXPECT_EQ(counter.frames, 31) << "frames still tick while paused";
    // At half speed 0.08 s becomes 0.04 s of game time, which is two ticks. More than two would
    // mean the pause had piled up ticks to catch up on.
    Time::SetTimeScale(0.5f);
    world.Step(0.08);
    EXPECT_EQ(counter.fixed, fixedBefore + 2);
}

TEST_F(WorldClockTest, MaximumDeltaTimeClampsALongFrame) {
    // Game time advances by at most a third of a second here, which holds 16 whole ticks of 0.02
    // s. Unscaled time keeps the full 5 s.
    world.Step(5.0);
    EXPECT_NEAR(Time::time(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 5.0, 1e-6);
    EXPECT_EQ(counter.fixed, 16);  // 0.333 s of ticks, not 250
    Time::SetMaximumDeltaTime(0.1f);
    world.Step(1.0);
    EXPECT_NEAR(Time::deltaTime(), 0.1, 1e-6);
    EXPECT_EQ(Time::frameCount(), 2);
}

// Drives routines and scheduled calls the way game components use them.
struct Waiter : Component {
    int gameWaits = 0, realWaits = 0, fixedWaits = 0, calls = 0;
    // One shared key for starting, querying and cancelling the call, since those look it up by
    // name.
    static constexpr const char* kTick = "Tick";
    void Tick() { ++calls; }
    Routine WaitGame() {
        co_await WaitForSeconds{1.0};
        ++gameWaits;
    }
    Routine WaitReal() {
        co_await WaitForSecondsRealtime{1.0};
        ++realWaits;
    }
    Routine WaitFixed() {
        // Has no end of its own; it runs until its component's object is deactivated or destroyed,
        // or the world goes away.
        for (;;) {
            co_await WaitForFixedUpdate{};
            ++fixedWaits;
        }
    }
};

TEST_F(WorldClockTest, AtTimeScaleZeroAGameSecondWaitNeverEndsWhileARealTimeWaitDoes) {
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    Time::SetTimeScale(0);
    w.StartCoroutine(w.WaitGame());
    w.StartCoroutine(w.WaitReal());
    w.StartCoroutine(w.WaitFixed());
    HeadlessLoop loop(world);
    // Runs 3 s of real time: with game time standing still, a game-time limit would not be
    // reached.
    loop.RunFor(3.0);
    EXPECT_EQ(w.gameWaits, 0);
    EXPECT_EQ(w.realWaits, 1);
    EXPECT_EQ(w.fixedWaits, 0);
    Time::SetTimeScale(1);
    // Slightly over a second, so the wait ends despite rounding. It also holds about 55 fixed
    // ticks, enough for the check above 50.
    loop.RunFor(1.1);
    EXPECT_EQ(w.gameWaits, 1);
    EXPECT_GT(w.fixedWaits, 50);
}

TEST_F(WorldClockTest, CancellingARepeatingCallByNameStopsIt) {
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    w.InvokeRepeating(Waiter::kTick, &Waiter::Tick, 0.1f, 0.1f);
    HeadlessLoop loop(world);
    // Calls fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s. Stopping midway to the next one keeps frame
    // rounding from changing the count.
    loop.RunFor(0.55);
    EXPECT_EQ(w.calls, 5);
    EXPECT_TRUE(w.IsInvoking(Waiter::kTick));
    w.CancelInvoke(Waiter::kTick);
    EXPECT_FALSE(w.IsInvoking(Waiter::kTick));
    loop.RunFor(1.0);
    EXPECT_EQ(w.calls, 5);
}

TEST_F(WorldClockTest, DeactivatingStopsRoutinesDisablingDoesNotAndDestroyEndsEverything) {
    auto& object = GameObject::Create("w");
    auto& w = object.AddComponent<Waiter>();
    RoutineHandle fixed = w.StartCoroutine(w.WaitFixed());
    w.SetEnabled(false);
    // Exactly one fixed tick, so the routine of the disabled component must resume once.
    world.Step(0.02);
    EXPECT_TRUE(world.routines().IsRunning(fixed));
    EXPECT_EQ(w.fixedWaits, 1);
    w.SetEnabled(true);
    object.SetActive(false);
    // Checked before any step: deactivation stops the routine at once.
    EXPECT_FALSE(world.routines().IsRunning(fixed));
    // Needed for the next part, because StartCoroutine is refused on an inactive object.
    object.SetActive(true);

    w.StartCoroutine(w.WaitGame());
    // Due long after the 0.02 s step below, so an empty invoker means the call was dropped, not
    // that it ran.
    w.Invoke(Waiter::kTick, &Waiter::Tick, 0.5f);
    Destroy(object);
    // The counts are read only after a full step, which gives the destruction a frame to take
    // effect.
    world.Step(0.02);
    EXPECT_EQ(world.routines().size(), 0u);
    EXPECT_EQ(world.invoker().size(), 0u);
}

TEST_F(WorldClockTest, StartingARoutineOnAnInactiveObjectIsRefused) {
    auto& object = GameObject::Create("w");
    auto& w = object.AddComponent<Waiter>();
    object.SetActive(false);
    // Has to exist before the call whose warning it collects.
    LogCapture capture;
    EXPECT_FALSE(w.StartCoroutine(w.WaitGame()));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(WorldClockTest, HeadlessRunsAreRepeatableAndStopOnQuit) {
    struct Quitter : Component {
        void Update() override {
            if (Time::frameCount() == 10) Application::Quit();
        }
        bool told = false;
        void OnApplicationQuit() override { told = true; }
    };
    auto& q = GameObject::Create("q").AddComponent<Quitter>();
    HeadlessLoop loop(world);
    // 100 s is only an upper limit; the quit request ends the run first. The frame that asks for
    // it still counts, hence 10, and the component is told before Run returns.
    loop.Run(100.0);
    EXPECT_EQ(loop.framesRun(), 10);
    EXPECT_TRUE(q.told);
    EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
