// Sprites are named pictures from the sprite list in content/sprites/ (see
// content/ASSETS.md). Widgets hold them by value; equal names mean the same
// picture. Looking up a name that is not listed logs a warning naming it and
// gives the empty sprite, which draws nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Math.h"

namespace engine {

struct Sprite {
    std::string name;     // empty: no picture
    std::string texture;  // image file or atlas the picture comes from
    Vector2 size;         // pixels
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

namespace Sprites {
// The listed sprite, or the empty sprite with a warning naming `name`. An empty name gives the empty
// sprite silently: it is how content says "no picture".
Sprite Get(std::string_view name);
bool Has(std::string_view name);
// Adds or replaces a sprite made by code (tests, generated pictures).
void Register(Sprite sprite);
// Reads every list in `dir` on top of what is registered; returns the number of sprites added.
std::size_t LoadDirectory(const std::filesystem::path& dir);
// Empties the registry and keeps it empty (no reload from content).
void Clear();
// Empties it and reloads content/sprites/ at the next lookup.
void Reset();
}  // namespace Sprites

// Content: the sprite's name ("" or null for none). An unlisted name is an error naming the field.
template <>
struct FieldTraits<Sprite> {
    static void Load(const nlohmann::json& j, Sprite& v, FieldVisitor&);
};

}  // namespace engine
