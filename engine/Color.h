// Linear RGBA colour with channels in [0, 1] by convention (not clamped, so
// fades can overshoot and be clamped where it matters), as the widgets,
// renderers and 3D texts carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Math.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Channel-wise products, alpha included, as colour tints combine.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr bool operator==(const Color&) const = default;

    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    // From 0-255 channels.
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the leading '#' optional); nullopt when malformed.
    static std::optional<Color> FromHex(std::string_view text);
    // "#RRGGBBAA", channels clamped and rounded.
    std::string ToHex() const;
};
constexpr Color operator*(float s, Color c) {
    return c * s;
}

// Content: "#RRGGBB[AA]" or [r, g, b(, a)].
template <>
struct FieldTraits<Color> {
    static void Load(const nlohmann::json& j, Color& v, FieldVisitor&);
};

}  // namespace engine
