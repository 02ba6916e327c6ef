/*
 * Keeps fonts by name in one shared registry and fills it from JSON lists. LoadFonts does the
 * reading both for the registry's own loader, which points at the fonts folder under the content
 * root, and for LoadDirectory. Lookups return fonts by value, and a font carries only its
 * material's name, which GetMaterial resolves anew on each call.
 */
#include "engine/Font.h"

#include "engine/AssetFiles.h"
#include "engine/AssetJson.h"
#include "engine/Log.h"

namespace engine {
namespace {

std::size_t LoadFonts(NamedAssets<Font>& assets, const std::filesystem::path& dir);

NamedAssets<Font>& Registry() {
    // Built on the first call. The loader fills the registry it is handed as self, so it need not
    // come back through Registry().
    static NamedAssets<Font> registry(
        [](NamedAssets<Font>& self) { LoadFonts(self, AssetContentRoot() / "fonts"); });
    return registry;
}

std::size_t LoadFonts(NamedAssets<Font>& assets, const std::filesystem::path& dir) {
    std::size_t added = 0;
    ForEachAssetJson(dir, [&](const nlohmann::json& file, const std::filesystem::path& path) {
        std::string where = "Font list " + path.string();
        const nlohmann::json* list = assetjson::ListOf(file, "fonts");
        if (!list) {
            Log::Error(where + " holds no \"fonts\" array");
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& entry = (*list)[i];
            std::string at = where + " entry " + std::to_string(i);
            // The order matters: a const json object may only be indexed with a key it holds, so
            // contains comes before the lookups.
            if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
                entry["name"].get<std::string>().empty()) {
                Log::Error(at + " has no name");
                continue;
            }
            Font font{entry["name"].get<std::string>(), {}};
            if (auto it = entry.find("material"); it != entry.end()) {
                // A missing material is fine and leaves the text empty, but one that is present
                // and not text, null included, drops the whole entry.
                if (!it->is_string()) {
                    Log::Error(at + " (font '" + font.name + "'): material must be text");
                    continue;
                }
                font.material = it->get<std::string>();
            }
            // Copied first, because font is moved from in the same call and its name could not be
            // relied on there.
            std::string name = font.name;
            if (assets.AddLoaded(std::move(name), std::move(font), where, "font")) ++added;
        }
    });
    return added;
}

}  // namespace

std::shared_ptr<Material> Font::GetMaterial() const {
    if (material.empty()) return nullptr;
    return Materials::Get(material);
}

namespace Fonts {

Font Get(std::string_view name) {
    if (name.empty()) return {};
    return Registry().GetOrWarn(name, "Font", "the font list");
}

bool Has(std::string_view name) {
    return Registry().Find(name) != nullptr;
}

void Register(Font font) {
    std::string name = font.name;
    Registry().Put(std::move(name), std::move(font));
}

std::size_t LoadDirectory(const std::filesystem::path& dir) {
    Registry().size();
    return LoadFonts(Registry(), dir);
}

void Clear() {
    Registry().Clear();
}
void Reset() {
    Registry().Reset();
}

}  // namespace Fonts
}  // namespace engine

namespace engine {

void FieldTraits<Font>::Load(const nlohmann::json& j, Font& v, FieldVisitor&) {
    const auto name = ReadAssetNameField(j, "font", [](const std::string& n) { return Fonts::Has(n); });
    // The old value is always replaced: without a usable name, v becomes the empty font.
    v = name ? Fonts::Get(*name) : Font{};
}

}  // namespace engine
