/*
 * Turns bytes into Base64 text and back, using one alphabet for both directions. The decoder reads
 * a 256-entry table built from that alphabet at compile time, so the two cannot drift apart.
 * Decoding skips white space but is strict about padding and length, and reports the first problem
 * through an error string.
 */
#include "data/Base64.h"

#include <array>

namespace Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Negative, so these markers can't collide with the sextet values 0 to 63.
constexpr std::int8_t kPad = -2, kSpace = -3, kInvalid = -1;

constexpr std::array<std::int8_t, 256> MakeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    t['='] = kPad;
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kSpace;
    return t;
}
constexpr auto kTable = MakeTable();

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Exact output size, counting a partial group as a full one: 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D yields sextets 19 and 16, so
        // "TQ==".
        const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::string& error) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;   // characters in the current group of four
    int padding = 0;  // "=" seen; only more padding or white space may follow
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const std::int8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v == kSpace) continue;
        if (v == kInvalid) {
            error = "invalid Base64 character at offset " + std::to_string(i);
            return std::nullopt;
        }
        if (v == kPad) {
            // Padding completes a group that holds two or three characters.
            if (filled + padding < 2) {
                error = "misplaced Base64 padding at offset " + std::to_string(i);
                return std::nullopt;
            }
            if (++padding > 2 || filled + padding > 4) {
                error = "too much Base64 padding at offset " + std::to_string(i);
                return std::nullopt;
            }
            continue;
        }
        if (padding > 0) {
            error = "Base64 data after padding at offset " + std::to_string(i);
            return std::nullopt;
        }
        // Only values 0 to 63 get here, as every marker has been handled above.
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++filled == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // Unpadded endings fail too: "TQ" leaves filled at 2. Empty text passes and gives an empty
    // vector.
    if ((filled + padding) % 4 != 0 || (padding > 0 && filled + padding != 4)) {
        error = "Base64 text length is not a multiple of 4";
        return std::nullopt;
    }
    // Two characters carry 12 bits, of which the top 8 are the byte: "TQ==" gives 1232, and 1232
    // >> 4 is 0x4D.
    if (filled == 2) {
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (filled == 3) {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace Base64
