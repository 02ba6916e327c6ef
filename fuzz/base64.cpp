// Fuzzes the Base64 decoder with arbitrary text, and the encoder with arbitrary
// bytes: what decodes re-encodes to text that decodes to the same bytes, and
// every byte string round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "data/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto decoded = Base64::Decode(text, error)) {
        auto again = Base64::Decode(Base64::Encode(*decoded), error);
        if (!again || *again != *decoded) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    const std::span<const std::uint8_t> bytes(data, size);
    auto back = Base64::Decode(Base64::Encode(bytes), error);
    if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end())) std::abort();
    return 0;
}
