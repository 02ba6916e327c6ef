// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

// Decodes padded Base64; white space (space, tab, CR, LF) between characters is
// skipped. Returns nullopt with a one-line reason in `error` for any other
// character, misplaced or excess padding, or a length that is not a multiple of
// four characters.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::string& error);

}  // namespace Base64
