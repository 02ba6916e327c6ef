/*
 * Keeps two process-wide registries, shader names and shared materials, and fills them from the
 * JSON files in the content folder's materials directory on first use. Lookups, registration and
 * field loading all reach them through State(), which triggers that load. Each file's shaders are
 * read before its materials, because a material may name only a listed shader. Material itself
 * stores colours and floats by property name, with the main colour in its own member.
 */
#include "engine/Material.h"

#include "engine/AssetFiles.h"
#include "engine/AssetJson.h"
#include "engine/Log.h"

namespace engine {
namespace {

// This property name stands for the color member and never enters the colors_ map.
constexpr std::string_view kMainColor = "_Color";

struct Registries {
    // Serves as a set of names: the value stored is always true.
    NamedAssets<bool> shaders{nullptr};
    NamedAssets<std::shared_ptr<Material>> materials{nullptr};
    bool loaded = false;
};

// Declared early because State() calls it. It takes the registries as a parameter, so loading
// doesn't go back through State().
std::size_t LoadMaterials(Registries& r, const std::filesystem::path& dir);

// Shaders and materials share their files, so both load together.
Registries& State() {
    static Registries r;
    if (!r.loaded) {
        r.loaded = true;
        r.shaders.Clear();
        r.materials.Clear();
        LoadMaterials(r, AssetContentRoot() / "materials");
    }
    return r;
}

void LoadShaders(Registries& r, const nlohmann::json& file, const std::string& where) {
    auto it = file.find("shaders");
    // A file may leave out its shader list; only a list of the wrong type is an error.
    if (it == file.end()) return;
    if (!it->is_array()) {
        Log::Error(where + ": \"shaders\" must be an array of names");
        return;
    }
    for (const auto& name : *it) {
        if (!name.is_string() || name.get<std::string>().empty()) {
            Log::Error(where + ": a shader name is not text");
            continue;
        }
        r.shaders.Add(name.get<std::string>(), true);
    }
}

// Builds a material from one JSON entry, or logs and returns null at the first bad field, so a
// half-read material is never registered. Apart from the name, fields are optional and keep
// Material's defaults when absent.
std::shared_ptr<Material> ParseMaterial(Registries& r, const nlohmann::json& entry,
                                        const std::string& where) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get<std::string>().empty()) {
        Log::Error(where + " has no name");
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    material->name = entry["name"].get<std::string>();
    std::string what = where + " (material '" + material->name + "')";
    if (auto it = entry.find("shader"); it != entry.end()) {
        // The shader must be known by now: from this file, one read earlier, or RegisterShader.
        if (!it->is_string() || !r.shaders.Find(it->get<std::string>())) {
            Log::Error(what + ": shader " + it->dump() + " is not listed");
            return nullptr;
        }
        material->shader.name = it->get<std::string>();
    }
    if (auto it = entry.find("color"); it != entry.end()) {
        auto color = assetjson::ReadColor(*it);
        if (!color) {
            Log::Error(what + ": color must be \"#RRGGBB[AA]\" or [r, g, b(, a)]");
            return nullptr;
        }
        material->color = *color;
    }
    if (auto it = entry.find("texture"); it != entry.end()) {
        if (!it->is_string()) {
            Log::Error(what + ": texture must be text");
            return nullptr;
        }
        material->mainTexture = it->get<std::string>();
    }
    if (auto it = entry.find("renderQueue"); it != entry.end()) {
        // Checks the JSON number type, not its value: 2000 passes, while 2000.0 is a
        // floating-point number and is refused.
        if (!it->is_number_integer()) {
            Log::Error(what + ": renderQueue must be a whole number");
            return nullptr;
        }
        material->renderQueue = it->get<int>();
    }
    return material;
}

std::size_t LoadMaterials(Registries& r, const std::filesystem::path& dir) {
    std::size_t added = 0;
    ForEachAssetJson(dir, [&](const nlohmann::json& file, const std::filesystem::path& path) {
        std::string where = "Material list " + path.string();
        if (!file.is_object()) {
            Log::Error(where + " must be an object with \"shaders\" and \"materials\"");
            return;
        }
        // Must come before the materials, which are checked against the shader list.
        LoadShaders(r, file, where);
        auto it = file.find("materials");
        if (it == file.end()) return;
        if (!it->is_array()) {
            Log::Error(where + ": \"materials\" must be an array");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto material = ParseMaterial(r, (*it)[i], where + " entry " + std::to_string(i));
            // A rejected entry doesn't stop the rest of the list.
            if (!material) continue;
            // Copied out first, since the next call also moves from the pointer and the order of
            // argument evaluation is unspecified.
            std::string name = material->name;
            if (r.materials.AddLoaded(std::move(name), std::move(material), where, "material")) ++added;
        }
    });
    return added;
}

}  // namespace

// An unlisted name gives a warning and a default Shader, not an error.
Shader Shader::Find(std::string_view name) {
    if (State().shaders.Find(name)) return Shader{std::string(name)};
    WarnMissing("Shader", name, "the shader list");
    return {};
}

Color Material::GetColor(std::string_view property) const {
    if (property == kMainColor) return color;
    auto it = colors_.find(property);
    // An unset colour reads as clear; HasProperty tells it apart from one set to clear.
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
    if (property == kMainColor) {
        color = value;
        return;
    }
    colors_.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

// True for the main colour even if nobody set it. Colours and floats live in separate maps, so one
// name can hold both.
bool Material::HasProperty(std::string_view property) const {
    return property == kMainColor || colors_.contains(property) || floats_.contains(property);
}

namespace Materials {

std::shared_ptr<Material> Get(std::string_view name) {
    return State().materials.GetOrWarn(name, "Material", "the material list");
}

bool Has(std::string_view name) {
    return State().materials.Find(name) != nullptr;
}

void Register(std::shared_ptr<Material> material) {
    if (!material) return;
    // The key is the name at this moment; renaming the material afterwards doesn't move its entry.
    std::string name = material->name;
    State().materials.Put(std::move(name), std::move(material));
}

void RegisterShader(std::string_view name) {
    State().shaders.Put(std::string(name), true);
}
bool HasShader(std::string_view name) {
    return State().shaders.Find(name) != nullptr;
}

std::size_t LoadDirectory(const std::filesystem::path& dir) {
    // State() loads the content folder first if that hasn't happened, so dir is added on top of
    // it. The count covers dir alone.
    return LoadMaterials(State(), dir);
}

// Empties both registries but leaves loaded set, so they stay empty until something is added and
// the content folder isn't read again.
void Clear() {
    Registries& r = State();
    r.shaders.Clear();
    r.materials.Clear();
}

void Reset() {
    Clear();
    // Lowered after Clear, not before: Clear goes through State(), which would reload the folder
    // and raise the flag again. The next use then loads afresh.
    State().loaded = false;
}

}  // namespace Materials
}  // namespace engine

namespace engine {

void FieldTraits<std::shared_ptr<Material>>::Load(const nlohmann::json& j, std::shared_ptr<Material>& v,
                                                  FieldVisitor&) {
    const auto name = ReadAssetNameField(
        j, "material", [](const std::string& n) { return Materials::Has(n); }, false);
    // Without a usable name the field becomes null instead of keeping its previous material.
    v = name ? Materials::Get(*name) : nullptr;
}

void FieldTraits<Shader>::Load(const nlohmann::json& j, Shader& v, FieldVisitor&) {
    const auto name = ReadAssetNameField(
        j, "shader", [](const std::string& n) { return Materials::HasShader(n); }, false);
    // Likewise falls back to a default Shader, replacing whatever the field held.
    v = name ? Shader{*name} : Shader{};
}

}  // namespace engine
