/*
 * Advances a World by equal time steps, with StepOnce as the single place where a frame runs. The
 * Run methods turn seconds into a frame count and stop early once StepOnce reports that the World
 * is quitting.
 */
#include "engine/HeadlessLoop.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

HeadlessLoop::HeadlessLoop(World& world, HeadlessOptions options) : world_(world), options_(options) {
    // The step must be positive, as the Run methods divide by it.
    if (options_.frameStep <= 0) options_.frameStep = 1.0 / 60.0;
}

bool HeadlessLoop::StepOnce() {
    if (world_.quitting()) return false;
    if (options_.realTime) {
        // Pacing only: the World still advances by exactly one frame step.
        if (frames_ == 0) startWall_ = WallSeconds();
        // Counted from the start and not from the last frame, so sleep errors do not add up: at
        // 1/60 s, frame 120 is due 2 s after startWall_. A late frame skips the sleep.
        double due = startWall_ + static_cast<double>(frames_) * options_.frameStep;
        double wait = due - WallSeconds();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    world_.Step(options_.frameStep);
    ++frames_;
    return !world_.quitting();
}

void HeadlessLoop::RestartPacing() {
    // After 600 frames at 1/60 s the start moves to 10 s before now, which makes the next frame
    // due at once.
    startWall_ = WallSeconds() - static_cast<double>(frames_) * options_.frameStep;
}

void HeadlessLoop::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        if (!StepOnce()) return;
}

void HeadlessLoop::RunFor(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient just under 6 still gives 6 frames.
    const auto frames = static_cast<long long>(seconds / options_.frameStep + 0.5);
    for (long long i = 0; i < frames; ++i)
        if (!StepOnce()) return;
}

bool HeadlessLoop::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const auto frames = static_cast<long long>(maxSeconds / options_.frameStep + 0.5);
    for (long long i = 0; i < frames; ++i) {
        // The last frame may have met the condition as it quit, so done decides the result.
        if (!StepOnce()) return done();
        if (done()) return true;
    }
    return done();
}

void HeadlessLoop::Run(double maxSeconds) {
    RunFor(maxSeconds);
}

}  // namespace engine
