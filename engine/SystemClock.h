// The device's wall clock. Normally the system clock; a program option can start it at a chosen
// moment instead, from which it runs on at the pace of the system's steady clock, so dates can be
// set from outside (tests, tuning) without touching the machine's clock.
#pragma once

#include <cstdint>
#include <optional>

namespace engine::SystemClock {

// Nanoseconds since 1970-01-01 00:00:00 UTC.
std::int64_t UnixNanoseconds();
// Starts the clock at `unixNanoseconds` now; nullopt goes back to the system clock.
void StartAt(std::optional<std::int64_t> unixNanoseconds);

}  // namespace engine::SystemClock
