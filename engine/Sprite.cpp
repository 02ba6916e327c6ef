/*
 * Keeps one process-wide registry of sprites by name, filled from JSON lists through a loader
 * handed to the registry. Entries are checked one by one: a bad one is logged and skipped while
 * the rest of its list still loads. Lookups, sprites made by code and extra directories share that
 * registry, and content fields turn a name into a sprite value through the same lookup.
 */
#include "engine/Sprite.h"

#include "engine/AssetFiles.h"
#include "engine/AssetJson.h"
#include "engine/Log.h"

namespace engine {
namespace {

std::size_t LoadSprites(NamedAssets<Sprite>& assets, const std::filesystem::path& dir);

// The loader works on the `self` it is given and does not call this function again, so filling the
// registry never re-enters the accessor.
NamedAssets<Sprite>& Registry() {
    static NamedAssets<Sprite> registry(
        [](NamedAssets<Sprite>& self) { LoadSprites(self, AssetContentRoot() / "sprites"); });
    return registry;
}

// Gives up at the first invalid field. A key that is absent keeps the Sprite default, such as the
// centred pivot, but a key that is present with the wrong type, null included, rejects the whole
// entry.
std::optional<Sprite> ParseSprite(const nlohmann::json& entry, const std::string& where) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get<std::string>().empty()) {
        Log::Error(where + " has no name");
        return std::nullopt;
    }
    Sprite sprite;
    sprite.name = entry["name"].get<std::string>();
    std::string what = where + " (sprite '" + sprite.name + "')";
    if (auto it = entry.find("texture"); it != entry.end()) {
        if (!it->is_string()) {
            Log::Error(what + ": texture must be text");
            return std::nullopt;
        }
        sprite.texture = it->get<std::string>();
    }
    if (auto it = entry.find("size"); it != entry.end()) {
        auto size = assetjson::ReadVector2(*it);
        // Zero is accepted in either dimension; only negative numbers are refused.
        if (!size || size->x < 0 || size->y < 0) {
            Log::Error(what + ": size must be [width, height] of non-negative numbers");
            return std::nullopt;
        }
        sprite.size = *size;
    }
    if (auto it = entry.find("pivot"); it != entry.end()) {
        auto pivot = assetjson::ReadVector2(*it);
        if (!pivot) {
            Log::Error(what + ": pivot must be [x, y]");
            return std::nullopt;
        }
        sprite.pivot = *pivot;
    }
    if (auto it = entry.find("pixelsPerUnit"); it != entry.end()) {
        auto ppu = assetjson::ReadFloat(*it);
        if (!ppu || *ppu <= 0) {
            Log::Error(what + ": pixelsPerUnit must be a positive number");
            return std::nullopt;
        }
        sprite.pixelsPerUnit = *ppu;
    }
    return sprite;
}

// Counts the sprites AddLoaded accepted, not the entries read. A file without the array is logged
// and does not stop the files after it.
std::size_t LoadSprites(NamedAssets<Sprite>& assets, const std::filesystem::path& dir) {
    std::size_t added = 0;
    ForEachAssetJson(dir, [&](const nlohmann::json& file, const std::filesystem::path& path) {
        const nlohmann::json* list = assetjson::ListOf(file, "sprites");
        if (!list) {
            Log::Error("Sprite list " + path.string() + " holds no \"sprites\" array");
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto sprite =
                ParseSprite((*list)[i], "Sprite list " + path.string() + " entry " + std::to_string(i));
            if (!sprite) continue;
            // Copied out before the call because the sprite is moved in that same call, and the
            // order in which arguments are evaluated is not fixed.
            std::string name = sprite->name;
            if (assets.AddLoaded(std::move(name), std::move(*sprite), "Sprite list " + path.string(),
                                 "sprite"))
                ++added;
        }
    });
    return added;
}

}  // namespace

namespace Sprites {

Sprite Get(std::string_view name) {
    if (name.empty()) return {};
    return Registry().GetOrWarn(name, "Sprite", "the sprite list");
}

bool Has(std::string_view name) {
    return Registry().Find(name) != nullptr;
}

void Register(Sprite sprite) {
    std::string name = sprite.name;
    Registry().Put(std::move(name), std::move(sprite));
}

std::size_t LoadDirectory(const std::filesystem::path& dir) {
    Registry().size();  // pull in content first, so the directory adds on top of it
    return LoadSprites(Registry(), dir);
}

void Clear() {
    Registry().Clear();
}
void Reset() {
    Registry().Reset();
}

}  // namespace Sprites
}  // namespace engine

namespace engine {

// The predicate tells the field reader which names are listed. When no name comes back, `v` is
// overwritten with the empty sprite rather than keeping what it held.
void FieldTraits<Sprite>::Load(const nlohmann::json& j, Sprite& v, FieldVisitor&) {
    const auto name = ReadAssetNameField(j, "sprite", [](const std::string& n) { return Sprites::Has(n); });
    v = name ? Sprites::Get(*name) : Sprite{};
}

}  // namespace engine
