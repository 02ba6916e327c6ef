// Fonts by name from content/fonts/ (see content/ASSETS.md). Screen texts and
// 3D texts hold a font by value; a 3D text's renderer draws with the font's
// material, so switching language switches both.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Material.h"

namespace engine {

struct Font {
    std::string name;      // empty: the default font
    std::string material;  // material the glyphs are drawn with (registered under this name)

    bool empty() const { return name.empty(); }
    bool operator==(const Font&) const = default;
    // The font's registered material; nullptr when it has none.
    std::shared_ptr<Material> GetMaterial() const;
};

namespace Fonts {
// The listed font, or the default (empty) font with a warning naming `name`. An empty name is the
// default font, silently.
Font Get(std::string_view name);
bool Has(std::string_view name);
void Register(Font font);
std::size_t LoadDirectory(const std::filesystem::path& dir);
void Clear();
void Reset();
}  // namespace Fonts

// Content: the font's name ("" or null for the default font).
template <>
struct FieldTraits<Font> {
    static void Load(const nlohmann::json& j, Font& v, FieldVisitor&);
};

}  // namespace engine
