// Drives a World without a window: fixed frame steps of simulated time, as fast as the CPU allows or
// paced to the wall clock. The simulation itself never reads the wall clock, so a run is the same
// for the same seed and inputs whatever the pacing. The desktop window runs the same loop, one
// frame at a time between drawing.
#pragma once

#include <functional>

#include "engine/World.h"

namespace engine {

struct HeadlessOptions {
    double frameStep = 1.0 / 60.0;  // simulated seconds per frame
    bool realTime = false;          // sleep so frames keep pace with the wall clock
};

class HeadlessLoop {
public:
    explicit HeadlessLoop(World& world, HeadlessOptions options = {});

    void RunFrames(int frames);
    // Runs frames until `seconds` of simulated real time have passed (or the application quits).
    void RunFor(double seconds);
    // Runs until `done` holds (checked after each frame) or `maxSeconds` pass; true when it held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    // Runs until the application quits or `maxSeconds` pass.
    void Run(double maxSeconds);

    // Paces the next frame from now, as if the frames so far had kept time (after a pause in which
    // no frame ran, so the loop does not race to catch up).
    void RestartPacing();

    World& world() { return world_; }
    long long framesRun() const { return frames_; }

private:
    bool StepOnce();

    World& world_;
    HeadlessOptions options_;
    long long frames_ = 0;
    double startWall_ = 0;
};

}  // namespace engine
