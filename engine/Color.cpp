/*
 * Converts colours to and from hex text and loads them from JSON, given as hex text or as a list
 * of numbers. FromHex reports malformed text as nullopt, which Load turns into a field error. Load
 * assigns its target only once the whole value has been accepted.
 */
#include "engine/Color.h"

#include <cstdio>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int ToByte(float channel) {
    // Clamping first keeps an overshooting channel within 0..255, so ToHex prints exactly two
    // digits for it.
    return Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f);
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Digits go in pairs, so i / 2 is the channel: "80" at i = 2 stores 8 * 16 + 0 = 128 in
        // green.
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHex() const {
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buffer;
}

}  // namespace engine

namespace engine {

void FieldTraits<Color>::Load(const nlohmann::json& j, Color& v, FieldVisitor&) {
    if (j.is_string()) {
        auto parsed = Color::FromHex(j.get<std::string>());
        if (!parsed) detail::ThrowFieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        v = *parsed;
        return;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        detail::ThrowFieldError("expected a colour [r, g, b(, a)]");
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) detail::ThrowFieldError("colour channels must be numbers");
        // List channels are taken as they are, neither clamped nor divided by 255.
        c[i] = j[i].get<float>();
    }
    v = Color{c[0], c[1], c[2], c[3]};
}

}  // namespace engine
