// Fuzzes the WAV clip decoder with arbitrary bytes: it must never read outside the input, and a
// clip it accepts must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/Audio.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    auto clip = engine::AudioClips::Decode("fuzz", std::span<const std::uint8_t>(data, size));
    if (!clip) return 0;
    if (clip->channels() != 1 && clip->channels() != 2) std::abort();
    if (clip->frequency() <= 0 || clip->length() < 0) std::abort();
    if (clip->samples().size() % static_cast<std::size_t>(clip->channels()) != 0) std::abort();
    if (clip->samples().size() > size) std::abort();  // at most one sample per input byte
    return 0;
}
