/*
 * Turns JSON scene and template files into game objects. BuildScene and LoadTemplate each run one
 * Builder over a parsed document: Build walks the object tree, creating objects and queueing their
 * components, and ApplyFields then loads the queued components' fields. References met in that
 * second pass come back to the Builder, which looks them up among the ids gathered in the first.
 * Faults are logged with the asset name and object path, and the bad value or entry is skipped
 * while the rest goes on loading.
 */
#include "engine/ContentLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {

using nlohmann::json;

// Builds one file's objects in two phases: first every object and component (so references can
// name objects that come later in the file), then every component's fields.
class Builder : public RefResolver {
public:
    Builder(World& world, std::string asset, Scene* scene, bool asTemplate)
        : world_(world), asset_(std::move(asset)), scene_(scene), asTemplate_(asTemplate) {}

    GameObject* Build(const json& desc, Transform* parent, const std::string& path, int depth);
    void ApplyFields();

    GameObject& Resolve(const json& desc) override;

private:
    struct Pending {
        Component* component;
        // Points into the parsed document, which must therefore outlive ApplyFields.
        const json* desc;
        std::string where;
    };

    void Error(const std::string& path, const std::string& what) const {
        Log::Error(asset_ + ": " + path + ": " + what);
    }
    void ApplyHeader(const json& desc, GameObject& object, const std::string& path);
    void AddComponents(const json& list, GameObject& object, bool fromTemplate, const std::string& path);

    World& world_;
    std::string asset_;
    Scene* scene_;
    bool asTemplate_;
    // The transparent comparison lets Resolve search with a string_view, without building a
    // string.
    std::map<std::string, GameObject*, std::less<>> ids_;
    std::vector<Pending> pending_;
};

// Returns true only when the key is present and converts. A converter that throws does so before
// the assignment, so `out` keeps the value the caller put there, which serves as the default.
template <class T, class F>
bool Read(const json& desc, const char* key, F&& convert, T& out,
          const std::function<void(std::string)>& error) {
    auto it = desc.find(key);
    if (it == desc.end()) return false;
    try {
        out = convert(*it);
        return true;
    } catch (const std::exception& e) {
        error(std::string("'") + key + "': " + e.what());
        return false;
    }
}

std::string ExpectString(const json& j) {
    if (!j.is_string()) throw FieldError("expected a text");
    return j.get<std::string>();
}

bool ExpectBool(const json& j) {
    if (!j.is_boolean()) throw FieldError("expected true or false");
    return j.get<bool>();
}

int ExpectLayer(const json& j) {
    // Only whole JSON numbers count: 3 is accepted, while 3.0 is parsed as a floating-point value
    // and ends at the last error.
    if (j.is_number_integer()) {
        int layer = j.get<int>();
        if (layer < 0 || layer >= LayerMask::kLayerCount) throw FieldError("layer out of range 0..31");
        return layer;
    }
    if (j.is_string()) {
        int layer = LayerMask::NameToLayer(j.get<std::string>());
        if (layer < 0) throw FieldError("unknown layer '" + j.get<std::string>() + "'");
        return layer;
    }
    throw FieldError("expected a layer number or name");
}

// Must list the keys that Build and ApplyHeader read. One left out would still take effect, but
// each use would log an unknown-key warning.
const std::initializer_list<std::string_view> kObjectKeys = {"id",     "name",       "tag",      "layer",
                                                             "active", "static",     "position", "rotation",
                                                             "scale",  "components", "children", "template"};

void Builder::ApplyHeader(const json& desc, GameObject& object, const std::string& path) {
    auto error = [&](std::string what) { Error(path, what); };
    Read(desc, "tag", ExpectString, object.tag, error);
    int layer = object.layer();
    if (Read(desc, "layer", ExpectLayer, layer, error)) object.SetLayer(layer);
    bool isStatic = object.isStatic();
    if (Read(desc, "static", ExpectBool, isStatic, error)) object.SetStatic(isStatic);
    Transform& t = object.transform();
    // Starting from the current values lets an entry change one part alone: a template copy given
    // only a position keeps its rotation and scale.
    Vector3 position = t.localPosition(), scale = t.localScale();
    Quaternion rotation = t.localRotation();
    Read(desc, "position", detail::LoadVector3, position, error);
    Read(desc, "rotation", detail::LoadQuaternion, rotation, error);
    Read(desc, "scale", detail::LoadVector3, scale, error);
    t.SetLocalPositionAndRotation(position, rotation);
    t.SetLocalScale(scale);
    for (const auto& [key, value] : desc.items())
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
            Log::Warning(asset_ + ": " + path + ": unknown key '" + key + "'");
}

void Builder::AddComponents(const json& list, GameObject& object, bool fromTemplate,
                            const std::string& path) {
    if (!list.is_array()) {
        Error(path, "'components' must be a list");
        return;
    }
    // Components already claimed by an entry of this list. If a template has two components of one
    // type, the first two entries of that type override them in order and a third adds a new one.
    std::vector<Component*> matched;
    for (const json& desc : list) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string()) {
            Error(path, "a component needs a \"type\"");
            continue;
        }
        const std::string type = desc["type"].get<std::string>();
        Component* component = nullptr;
        // On a template copy, an entry overrides the first not yet overridden component of its type.
        if (fromTemplate)
            for (const auto& c : object.components())
                if (c->typeName() == type &&
                    std::find(matched.begin(), matched.end(), c.get()) == matched.end()) {
                    component = c.get();
                    break;
                }
        if (!component) {
            if (!ComponentRegistry::Find(type)) {
                Error(path, "unknown component type '" + type + "'");
                continue;
            }
            component = object.AddComponent(type);
        }
        // An added component is recorded as well; otherwise, on a template copy, the next entry of
        // the same type would override it instead of adding another.
        matched.push_back(component);
        pending_.push_back({component, &desc, asset_ + ": " + path + ": " + type});
    }
}

// Makes one object with its components and children, and returns nullptr if the object itself
// could not be made. Component fields are not loaded yet when this returns; they wait for
// ApplyFields.
GameObject* Builder::Build(const json& desc, Transform* parent, const std::string& parentPath, int depth) {
    if (!desc.is_object()) {
        Error(parentPath.empty() ? "objects" : parentPath, "an object must be a JSON object");
        return nullptr;
    }
    // The top level has depth 0, so kMaxDepth levels of children fit below it. The limit also
    // bounds this function's recursion.
    if (depth > ContentLoader::kMaxDepth) {
        Error(parentPath, "objects nested deeper than " + std::to_string(ContentLoader::kMaxDepth));
        return nullptr;
    }
    auto error = [&](std::string what) { Error(parentPath.empty() ? "objects" : parentPath, what); };
    std::string name;
    Read(desc, "name", ExpectString, name, error);

    GameObject* object = nullptr;
    bool fromTemplate = false;
    if (desc.contains("template")) {
        std::string templateName;
        // An unreadable template name drops the whole object, children included, rather than
        // leaving an empty one in its place.
        if (!Read(desc, "template", ExpectString, templateName, error)) return nullptr;
        GameObject* original = world_.GetTemplate(templateName);
        if (!original) {
            error("unknown template '" + templateName + "'");
            return nullptr;
        }
        std::unordered_map<ObjectId, ObjectId> map;
        object = &world_.Clone(*original, parent, scene_, asTemplate_, map);
        if (!name.empty()) object->name = name;
        fromTemplate = true;
    } else {
        object = &world_.CreateObject(name.empty() ? "GameObject" : name, scene_, asTemplate_);
        // Attached before ApplyHeader runs, because the position, rotation and scale written there
        // are local to this parent.
        if (parent) object->transform().SetParent(parent, false);
    }
    // Built from the final name, which may come from the template: a child "Hinge" of "Door" is
    // reported as "Door/Hinge".
    const std::string path = parentPath.empty() ? object->name : parentPath + "/" + object->name;

    if (desc.contains("id")) {
        std::string id;
        if (Read(desc, "id", ExpectString, id, error)) {
            // emplace keeps the earlier entry, so after a duplicate the id still refers to the
            // first object; the second is built but cannot be reached by that id.
            if (!ids_.emplace(id, object).second) Error(path, "id '" + id + "' is used twice");
        }
    }
    ApplyHeader(desc, *object, path);
    if (auto it = desc.find("components"); it != desc.end()) AddComponents(*it, *object, fromTemplate, path);
    if (auto it = desc.find("children"); it != desc.end()) {
        if (!it->is_array()) {
            Error(path, "'children' must be a list");
        } else {
            // The result is ignored on purpose: a child that fails has logged its error, and its
            // siblings are still built.
            for (const json& child : *it) Build(child, &object->transform(), path, depth + 1);
        }
    }
    // Left until after the components and children, so a change of the active state meets the
    // complete subtree.
    bool active = object->activeSelf();
    if (Read(desc, "active", ExpectBool, active, error)) object->SetActive(active);
    return object;
}

// Runs once, after the last Build call: only then does the id map hold the whole file, so a field
// may refer to an object further down.
void Builder::ApplyFields() {
    for (const Pending& p : pending_) {
        if (auto it = p.desc->find("enabled"); it != p.desc->end()) {
            if (it->is_boolean())
                p.component->SetEnabled(it->get<bool>());
            else
                Log::Error(p.where + ": 'enabled' must be true or false");
        }
        FieldVisitor v = FieldVisitor::ForLoad(*p.desc, this, p.where);
        // The catch sits inside the loop so that a failure costs only this component; those queued
        // after it still load.
        try {
            p.component->Fields(v);
        } catch (const std::exception& e) {
            Log::Error(p.where + ": " + e.what());
        }
        // These two keys are read by the builder, not by the component's own Fields, so they must
        // be excused here.
        v.WarnUnknownKeys({"type", "enabled"});
    }
}

GameObject& Builder::Resolve(const json& desc) {
    // Requiring exactly one key refuses a reference with extra keys instead of ignoring them.
    if (desc.is_object() && desc.size() == 1 && desc.contains("object") && desc["object"].is_string()) {
        const std::string ref = desc["object"].get<std::string>();
        // The part before the first slash is an id and the rest a path below that object:
        // "door/Hinge/Pin" looks up "door", then finds "Hinge/Pin" from its transform. An id that
        // itself contains a slash can therefore not be referred to.
        const std::size_t slash = ref.find('/');
        auto it = ids_.find(std::string_view(ref).substr(0, slash));
        if (it == ids_.end())
            throw FieldError("no object with id '" + ref.substr(0, slash) + "' in this file");
        if (slash == std::string::npos) return *it->second;
        Transform* found = it->second->transform().Find(std::string_view(ref).substr(slash + 1));
        if (!found) throw FieldError("no object at '" + ref + "'");
        return found->gameObject();
    }
    if (desc.is_object() && desc.size() == 1 && desc.contains("template") && desc["template"].is_string()) {
        GameObject* original = world_.GetTemplate(desc["template"].get<std::string>());
        if (!original) throw FieldError("unknown template '" + desc["template"].get<std::string>() + "'");
        // Hands out the template itself, not a copy of it.
        return *original;
    }
    throw FieldError("expected null, {\"object\": \"id\"} or {\"template\": \"Name\"}");
}

}  // namespace

std::optional<json> ContentLoader::ReadJson(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Error(path.string() + ": cannot be read: " + ec.message());
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is never pulled into memory.
    if (size > kMaxFileBytes) {
        Log::Error(path.string() + ": larger than " + std::to_string(kMaxFileBytes) + " bytes; not loaded");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the input stream, which has failed if the file could not be opened. An empty file
    // passes this test and is refused by the parser instead.
    if (!in) {
        Log::Error(path.string() + ": cannot be read");
        return std::nullopt;
    }
    try {
        return json::parse(text.str());
    } catch (const json::exception& e) {
        Log::Error(path.string() + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
}

void ContentLoader::BuildScene(World& world, const json& document, Scene& scene, const std::string& asset) {
    if (!document.is_object()) {
        Log::Error(asset + ": a scene file must be a JSON object");
        return;
    }
    for (const auto& [key, value] : document.items())
        if (key != "objects") Log::Warning(asset + ": unknown key '" + key + "'");
    auto objects = document.find("objects");
    // A scene without "objects" is simply empty, not an error.
    if (objects == document.end()) return;
    if (!objects->is_array()) {
        Log::Error(asset + ": 'objects' must be a list");
        return;
    }
    Builder builder(world, asset, &scene, false);
    // One builder serves all top-level objects and the fields wait until the last is built, so
    // references can cross between them in either direction.
    for (const json& desc : *objects) builder.Build(desc, nullptr, "", 0);
    builder.ApplyFields();
}

bool ContentLoader::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    // Walks the parts between slashes. For "a/b" it checks 0..1, then 2..3, and start = 4 ends the
    // loop; in "a//b" the second part is empty and the name is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        // LoadTemplate joins the name onto a folder path, where a ".." part would climb out of
        // that folder. A dot inside a part, as in "Zombie.v2", is allowed.
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            // Backslashes, colons and non-ASCII bytes are outside this list, so a name means the
            // same path on each platform.
            bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '_' || ch == '-' || ch == ' ' || ch == '.';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

GameObject* ContentLoader::LoadTemplate(World& world, std::string_view name) {
    if (!IsSafeName(name)) {
        Log::Error("Template name '" + std::string(name) + "' is not a valid content name");
        return nullptr;
    }
    const std::string key(name);
    // The list holds the templates whose loading is still under way, so its length is the current
    // nesting depth.
    if (world.loadingTemplates_.size() >= kMaxTemplateNesting) {
        Log::Error("Template '" + key + "' is nested in more than " + std::to_string(kMaxTemplateNesting) +
                   " templates");
        return nullptr;
    }
    // If loading A leads to B and B leads back to A, A's name is still listed and the cycle ends
    // here.
    if (std::find(world.loadingTemplates_.begin(), world.loadingTemplates_.end(), key) !=
        world.loadingTemplates_.end()) {
        Log::Error("Template '" + key + "' contains a copy of itself");
        return nullptr;
    }
    const std::filesystem::path file =
        std::filesystem::path(world.contentPath()) / "templates" / (key + ".json");
    if (!std::filesystem::exists(file)) {
        Log::Error("Template '" + key + "' not found (" + file.string() + ")");
        return nullptr;
    }
    std::optional<json> document = ReadJson(file);
    if (!document) return nullptr;
    if (!document->is_object()) {
        Log::Error(file.string() + ": a template file must be one JSON object");
        return nullptr;
    }
    // No early return follows, so the name and the batch opened here are both closed again below,
    // even when the root fails to build.
    world.loadingTemplates_.push_back(key);
    world.BeginBatch();
    Builder builder(world, file.string(), nullptr, true);
    GameObject* root = builder.Build(*document, nullptr, "", 0);
    if (root) {
        // The default name is the last part of the key: "enemies/Zombie" gives "Zombie". This also
        // replaces the name a root took over from another template.
        if (!document->contains("name")) root->name = std::filesystem::path(key).filename().string();
        // Registered before its fields load, so it may refer to itself by name.
        world.templates_.emplace(key, root);
        builder.ApplyFields();
    }
    world.EndBatch();
    world.loadingTemplates_.erase(
        std::find(world.loadingTemplates_.begin(), world.loadingTemplates_.end(), key));
    return root;
}

}  // namespace engine
