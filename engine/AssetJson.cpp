/*
 * Checks the shape of JSON values before converting them, so a wrong type gives nullopt or a null
 * pointer and not a library exception. ReadVector2 and ReadColor pass each array element through
 * ReadFloat, so one bad component rejects the whole value.
 */
#include "engine/AssetJson.h"

#include <cmath>

namespace engine::assetjson {

std::optional<float> ReadFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    // A number too large for float, such as 1e300, typically turns into infinity here and is
    // refused by the next test.
    float f = value.get<float>();
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<Vector2> ReadVector2(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 2) return std::nullopt;
    auto x = ReadFloat(value[0]), y = ReadFloat(value[1]);
    if (!x || !y) return std::nullopt;
    return Vector2{*x, *y};
}

std::optional<Color> ReadColor(const nlohmann::json& value) {
    if (value.is_string()) return Color::FromHex(value.get<std::string>());
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return std::nullopt;
    // Starting from ones makes a three-channel colour opaque: [0.5, 0, 0] gives alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto f = ReadFloat(value[i]);
        if (!f) return std::nullopt;
        c[i] = *f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

const nlohmann::json* ListOf(const nlohmann::json& file, const char* key) {
    if (file.is_array()) return &file;
    if (file.is_object()) {
        auto it = file.find(key);
        // The pointer leads into `file`, so the caller must keep that document alive while using
        // the list.
        if (it != file.end() && it->is_array()) return &*it;
    }
    return nullptr;
}

}  // namespace engine::assetjson
