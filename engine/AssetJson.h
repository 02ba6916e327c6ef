// Field readers shared by the asset list parsers. Each returns nullopt for a
// value of the wrong shape, so the caller can name the asset in its error.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Color.h"
#include "engine/Math.h"

namespace engine::assetjson {

// [x, y]
std::optional<Vector2> ReadVector2(const nlohmann::json& value);
// "#RRGGBB[AA]" or [r, g, b(, a)] with channels in 0..1.
std::optional<Color> ReadColor(const nlohmann::json& value);
// The entries of a list file: either the array under `key` or the file itself when it is an array.
const nlohmann::json* ListOf(const nlohmann::json& file, const char* key);
// A finite number.
std::optional<float> ReadFloat(const nlohmann::json& value);

}  // namespace engine::assetjson
