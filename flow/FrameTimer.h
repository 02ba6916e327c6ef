// FrameTimer: what the frames of the headless runner cost, as a player would feel them, without a
// system call per frame. The thread's CPU clock is a system call, so it is read once per batch of
// frames; each frame is timed on the monotonic clock (read in user space) and counts as its wall time
// or the CPU time of its whole batch, whichever is less: never less than what the frame cost, and a
// frame in which the system lent the core to another program does not pass for a slow one.
//
// A batch ends after kBatchFrames frames, or once its frames have taken kBatchWallMicros of wall time,
// or at once after a frame whose wall time makes it a hitch. So the CPU time that bounds a frame is its
// own and at most kBatchWallMicros of the frames before it: a machine busy with other programs can
// not turn a few ordinary frames into one hitch. Costly frames are timed nearly one by one, where a
// clock read is small beside them; cheap ones share a read.
//
// The runner calls Time() around every measured frame and Close() where the measuring stops (the end
// of a match, an unmeasured frame). Booked frames go into each FrameStats given at construction.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flow/MatchReport.h"

// Cost of the frames played in matches (not in the tutorial). Frame costs are counted in 1 us
// buckets (frames above kMaxMicros share the last one), so a season of thousands of matches needs
// no more memory than one. The CPU time comes separately, a batch of frames at a time; without
// it (a stats object fed by hand) the frames' own costs stand for it.
class FrameStats {
public:
    static constexpr int kMaxMicros = 20000;
    static constexpr double kHitchMicros = 2000;  // a frame over this is a visible hitch

    // One frame that cost `micros` and advanced `gameSeconds` of game time.
    void Record(double micros, double gameSeconds);
    // CPU time of a batch of recorded frames (and of the runner's own work between them).
    void RecordCpu(double seconds) { cpuSeconds_ += std::max(seconds, 0.0); }
    void Add(const FrameStats& other);

    long long frames() const { return frames_; }
    double gameSeconds() const { return gameSeconds_; }
    double cpuSeconds() const { return cpuSeconds_ > 0 ? cpuSeconds_ : frameMicros_ * 1e-6; }
    double meanMicros() const { return frames_ > 0 ? frameMicros_ / static_cast<double>(frames_) : 0; }
    double maxMicros() const { return maxMicros_; }
    long long hitches() const { return hitches_; }
    // The p-th percentile (0..100) of the frame costs, to the microsecond.
    double percentileMicros(double p) const;
    double gameSecondsPerCpuSecond() const { return cpuSeconds() > 0 ? gameSeconds_ / cpuSeconds() : 0; }
    FrameCost Cost() const;
    std::string Describe() const;

private:
    std::vector<long long> buckets_ = std::vector<long long>(kMaxMicros + 1);
    long long frames_ = 0;
    long long hitches_ = 0;
    double frameMicros_ = 0;
    double cpuSeconds_ = 0;
    double gameSeconds_ = 0;
    double maxMicros_ = 0;
};

class FrameTimer {
public:
    static constexpr int kBatchFrames = 4;
    static constexpr double kBatchWallMicros = 250;

    struct Clocks {
        std::function<double()> cpuSeconds;  // the thread's CPU time
        std::function<double()> wallMicros;  // a monotonic clock
    };
    static Clocks SystemClocks();

    explicit FrameTimer(std::vector<FrameStats*> books, Clocks clocks = SystemClocks());

    // Runs one measured frame; `frame` returns the game seconds it advanced.
    void Time(const std::function<double()>& frame);
    // Books the frames of the batch under way with the CPU time they took. With `next`, the
    // following batch starts at once, so the work between two frames of a match is counted too.
    void Close(bool next = false);
    // Forgets the batch under way, unbooked.
    void Drop();

private:
    std::vector<FrameStats*> books_;
    Clocks clocks_;
    // The batch under way: the CPU clock at its start, its frames' wall time and game time, and
    // the sum of their wall times.
    std::optional<double> batchStart_;
    std::vector<std::pair<double, double>> batch_;
    double batchWall_ = 0;
};
