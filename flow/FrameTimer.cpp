/*
 * Times frames in batches and turns them into counts, means and percentiles. FrameTimer::Time()
 * starts a batch if none is open, clocks the frame and keeps its wall and game time in batch_.
 * Close() then reads the CPU clock, limits each frame's wall time by the batch's CPU time and
 * records the result in every FrameStats. Nothing reaches the statistics before Close(), so a
 * batch still open at the end of the measuring has to be closed or dropped.
 */
#include "flow/FrameTimer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// A system call on most machines: read once per batch of frames.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Read in user space (no system call) where the clock source allows it, as on phones and desktops.
double MonotonicMicros() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void FrameStats::Record(double micros, double gameSeconds) {
    micros = std::max(micros, 0.0);
    // The cost is rounded down to a whole microsecond: 1.7 goes to bucket 1, and 25000 to the last
    // bucket, 20000. The clamp above keeps the index from going negative.
    ++buckets_[static_cast<std::size_t>(std::min(micros, static_cast<double>(kMaxMicros)))];
    ++frames_;
    if (micros > kHitchMicros) ++hitches_;
    frameMicros_ += micros;
    gameSeconds_ += gameSeconds;
    maxMicros_ = std::max(maxMicros_, micros);
}

void FrameStats::Add(const FrameStats& other) {
    for (std::size_t i = 0; i < buckets_.size(); ++i) buckets_[i] += other.buckets_[i];
    frames_ += other.frames_;
    hitches_ += other.hitches_;
    frameMicros_ += other.frameMicros_;
    cpuSeconds_ += other.cpuSeconds_;
    gameSeconds_ += other.gameSeconds_;
    maxMicros_ = std::max(maxMicros_, other.maxMicros_);
}

FrameCost FrameStats::Cost() const {
    return {.mean = meanMicros() / 1000.0,
            .p99 = percentileMicros(99) / 1000.0,
            .max = maxMicros() / 1000.0,
            .over_2ms = hitches()};
}

double FrameStats::percentileMicros(double p) const {
    if (frames_ == 0) return 0;
    // The frame of this rank (1 = the cheapest) is the percentile; a bucket stands for its middle.
    const auto rank = static_cast<long long>(
        std::clamp(std::ceil(p / 100.0 * static_cast<double>(frames_)), 1.0, static_cast<double>(frames_)));
    long long seen = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        seen += buckets_[i];
        // Of 150 frames, the 99th percentile has rank 149 (148.5 rounded up). Bucket 7 stands for
        // 7.5, but never for more than the worst frame; the last bucket has no upper end, so it
        // gives the worst frame itself.
        if (seen >= rank) return i + 1 < buckets_.size() ? std::min(i + 0.5, maxMicros_) : maxMicros_;
    }
    return maxMicros_;
}

std::string FrameStats::Describe() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Speed: %.0f game s in %.2f CPU s (%.0fx real time); frame mean %.3f ms, p99 %.3f ms, "
                  "worst %.3f ms, %lld over 2 ms, of %lld frames",
                  gameSeconds(), cpuSeconds(), gameSecondsPerCpuSecond(), meanMicros() / 1000.0,
                  percentileMicros(99) / 1000.0, maxMicros() / 1000.0, hitches(), frames());
    return text;
}

FrameTimer::Clocks FrameTimer::SystemClocks() {
    return {.cpuSeconds = ThreadCpuSeconds, .wallMicros = MonotonicMicros};
}

FrameTimer::FrameTimer(std::vector<FrameStats*> books, Clocks clocks)
    : books_(std::move(books)), clocks_(std::move(clocks)) {}

void FrameTimer::Time(const std::function<double()>& frame) {
    if (!batchStart_) batchStart_ = clocks_.cpuSeconds();
    const double before = clocks_.wallMicros();
    const double gameSeconds = frame();
    const double wall = clocks_.wallMicros() - before;
    batch_.emplace_back(wall, gameSeconds);
    batchWall_ += wall;
    if (wall > FrameStats::kHitchMicros || batchWall_ >= kBatchWallMicros ||
        batch_.size() >= static_cast<std::size_t>(kBatchFrames))
        Close(true);
}

void FrameTimer::Close(bool next) {
    if (!batchStart_) return;
    const double now = clocks_.cpuSeconds();
    const double cpu = now - *batchStart_;
    // One clock reading ends this batch and starts the next, so no CPU time is lost or counted
    // twice between them.
    batchStart_.reset();
    if (next) batchStart_ = now;
    for (FrameStats* book : books_) {
        // A frame of 3000 us wall time in a batch that used 0.0004 CPU seconds is recorded as 400
        // us and is no hitch.
        for (auto [wallMicros, gameSeconds] : batch_)
            book->Record(std::min(wallMicros, cpu * 1e6), gameSeconds);
        // Recorded even when batch_ is empty, as when Close() follows Close(true): the CPU time
        // spent since the last frame still counts.
        book->RecordCpu(cpu);
    }
    batch_.clear();
    batchWall_ = 0;
}

void FrameTimer::Drop() {
    batchStart_.reset();
    batch_.clear();
    batchWall_ = 0;
}
