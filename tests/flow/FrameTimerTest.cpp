// The runner's frame timer on clocks the test moves: cheap frames share a read of the CPU clock,
// costly ones are timed nearly one by one, and a frame the machine took the core from is no hitch.
#include <gtest/gtest.h>

#include "flow/FrameTimer.h"

namespace {

struct FakeClocks {
    double cpuSeconds = 10;
    double wallMicros = 1000;
    int cpuReads = 0;

    FrameTimer::Clocks clocks() {
        return {.cpuSeconds = [this] { return ++cpuReads, cpuSeconds; },
                .wallMicros = [this] { return wallMicros; }};
    }
    // A frame that ran `cpu` microseconds on the core and `wall` on the clock.
    std::function<double()> Frame(double cpu, double wall) {
        return [this, cpu, wall] {
            cpuSeconds += cpu * 1e-6;
            wallMicros += wall;
            return 1.0 / 60.0;
        };
    }
};

TEST(FrameTimer, CheapFramesShareAClockReadAndEveryBookGetsEachFrame) {
    FakeClocks clock;
    FrameStats run, match;
    FrameTimer timer({&run, &match}, clock.clocks());
    for (int i = 0; i < 2 * FrameTimer::kBatchFrames; ++i) timer.Time(clock.Frame(10, 10));
    timer.Close();
    // One read starts the first batch, one ends each batch and starts the next (the runner's work
    // between frames counts), one ends the last.
    EXPECT_EQ(clock.cpuReads, 4);
    for (const FrameStats* book : {&run, &match}) {
        EXPECT_EQ(book->frames(), 2 * FrameTimer::kBatchFrames);
        EXPECT_NEAR(book->meanMicros(), 10, 1e-6);
        EXPECT_NEAR(book->cpuSeconds(), 80e-6, 1e-9);
    }
    timer.Close();  // nothing under way: no read, nothing booked
    EXPECT_EQ(clock.cpuReads, 4);
    EXPECT_EQ(run.frames(), 2 * FrameTimer::kBatchFrames);
}

TEST(FrameTimer, OnlyAFrameThatCostTheCoreCountsAsAHitch) {
    struct Case {
        const char* what;
        double cpu, wall;  // of the last frame, after three ordinary frames at the cap
        long long hitches;
        double worst;
    };
    for (const Case c : {Case{"the core lent to another program", 600, 3000, 0, 600},
                         Case{"a frame that really took 3 ms", 3000, 3000, 1, 3000}}) {
        SCOPED_TRACE(c.what);
        FakeClocks clock;
        FrameStats run;
        FrameTimer timer({&run}, clock.clocks());
        for (int i = 0; i < 3; ++i) timer.Time(clock.Frame(600, 600));
        timer.Time(clock.Frame(c.cpu, c.wall));
        timer.Close();
        EXPECT_EQ(run.frames(), 4);
        EXPECT_EQ(run.hitches(), c.hitches);
        EXPECT_NEAR(run.maxMicros(), c.worst, 1e-6);
        EXPECT_EQ(clock.cpuReads, 6) << "frames costlier than a batch's wall time are timed one by one";
    }
}

TEST(FrameTimer, ADroppedBatchIsNotBooked) {
    FakeClocks clock;
    FrameStats run;
    FrameTimer timer({&run}, clock.clocks());
    timer.Time(clock.Frame(10, 10));
    timer.Drop();
    timer.Close();
    EXPECT_EQ(run.frames(), 0);
    EXPECT_EQ(run.cpuSeconds(), 0);
}

}  // namespace
