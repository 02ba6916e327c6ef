/*
 * Gives wall-clock time either straight from the system clock or as a chosen start plus the steady
 * time since: started at 1000 ns, it reads 1500 after 500 ns, even if the machine's clock is
 * changed meanwhile.
 */
#include "engine/SystemClock.h"

#include <chrono>

namespace engine::SystemClock {
namespace {

struct Start {
    std::int64_t unixNanoseconds;
    std::chrono::steady_clock::time_point at;
};
std::optional<Start> start;

}  // namespace

std::int64_t UnixNanoseconds() {
    using namespace std::chrono;
    if (start)
        return start->unixNanoseconds + duration_cast<nanoseconds>(steady_clock::now() - start->at).count();
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

void StartAt(std::optional<std::int64_t> unixNanoseconds) {
    if (unixNanoseconds)
        start = Start{*unixNanoseconds, std::chrono::steady_clock::now()};
    else
        start.reset();
}

}  // namespace engine::SystemClock
