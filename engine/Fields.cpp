/*
 * Does the part of field loading that needs no templates, and holds the table of component types.
 * A FieldVisitor carries the mode, the JSON object and the location text through a walk of fields.
 * The detail loaders turn JSON into engine values and throw FieldError on a misfit; Field catches
 * it and logs through ReportError, so one bad field does not stop the rest. The registry is filled
 * by Add and searched by name or by C++ type.
 */
#include "engine/Fields.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {

// Only the address of the object is kept, so the JSON must outlive the visitor.
FieldVisitor FieldVisitor::ForLoad(const nlohmann::json& object, RefResolver* resolver, std::string where) {
    FieldVisitor v(Mode::Load);
    v.in_ = &object;
    v.resolver_ = resolver;
    v.where_ = std::move(where);
    return v;
}

FieldVisitor FieldVisitor::ForRemap(const RefRemap& remap) {
    FieldVisitor v(Mode::Remap);
    v.remap_ = &remap;
    return v;
}

// visited_ starts empty in the new visitor, so unknown keys are judged for each nested object on
// its own.
FieldVisitor FieldVisitor::Nested(const nlohmann::json& object, std::string_view name) const {
    FieldVisitor v(mode_);
    v.in_ = &object;
    v.resolver_ = resolver_;
    v.remap_ = remap_;
    v.where_ = name.empty() ? where_ : where_ + "." + std::string(name);
    return v;
}

// Call it after the fields were walked: Field notes each name it asks for, present or not, and a
// key found neither there nor in reserved is reported.
void FieldVisitor::WarnUnknownKeys(std::initializer_list<std::string_view> reserved) const {
    if (mode_ != Mode::Load || !in_ || !in_->is_object()) return;
    for (const auto& [key, value] : in_->items()) {
        if (std::find(visited_.begin(), visited_.end(), key) != visited_.end()) continue;
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        Log::Warning(where_ + ": unknown field '" + key + "'");
    }
}

void FieldVisitor::ReportError(std::string_view field, std::string_view what) const {
    Log::Error(where_ + ": field '" + std::string(field) + "': " + std::string(what));
}

namespace detail {

void ThrowFieldError(std::string message) {
    throw FieldError(std::move(message));
}

float LoadFloat(const nlohmann::json& j) {
    if (!j.is_number()) ThrowFieldError("expected a number");
    return j.get<float>();
}

namespace {
void ExpectNumbers(const nlohmann::json& j, std::size_t count, const char* what) {
    if (!j.is_array() || j.size() != count) ThrowFieldError(std::string("expected ") + what);
    for (const auto& e : j)
        if (!e.is_number()) ThrowFieldError(std::string("expected ") + what);
}
}  // namespace

Vector2 LoadVector2(const nlohmann::json& j) {
    ExpectNumbers(j, 2, "[x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}

Vector3 LoadVector3(const nlohmann::json& j) {
    ExpectNumbers(j, 3, "[x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Quaternion LoadQuaternion(const nlohmann::json& j) {
    if (j.is_object() && j.contains("euler")) return Quaternion::Euler(LoadVector3(j["euler"]));
    ExpectNumbers(j, 4, "[x, y, z, w] or {\"euler\": [x, y, z]}");
    Quaternion q{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    // The dot product is the squared length, so this refuses lengths below about 1e-6, too short
    // to normalise into a meaningful rotation.
    if (Quaternion::Dot(q, q) < 1e-12f) ThrowFieldError("a rotation cannot be all zeros");
    return q.normalized();
}

// A number is taken as the finished mask. A list sets one bit per name, so layers 3 and 5 give 8 |
// 32 = 40, and an empty list gives 0.
int LoadLayerMask(const nlohmann::json& j) {
    if (j.is_number_integer()) return j.get<int>();
    if (!j.is_array()) ThrowFieldError("expected a mask number or a list of layer names");
    int mask = 0;
    for (const auto& e : j) {
        if (!e.is_string()) ThrowFieldError("expected layer names");
        int layer = LayerMask::NameToLayer(e.get<std::string>());
        if (layer < 0) ThrowFieldError("unknown layer '" + e.get<std::string>() + "'");
        mask |= 1 << layer;
    }
    return mask;
}

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The type test comes in as a function, which keeps this code free of templates. The first match
// in component order wins.
ObjectId ResolveComponentId(GameObject& object, bool (*matches)(const Component&), const char* typeName) {
    for (const auto& c : object.components())
        if (matches(*c)) return c->id();
    ThrowFieldError("object '" + object.name + "' has no " + Demangle(typeName));
}

}  // namespace detail

// --- registry ------------------------------------------------------------------------------------

namespace {
// byType leads to a name rather than an entry, so entries live only in byName. std::less<> allows
// lookup by string_view without building a string.
struct Registry {
    std::map<std::string, ComponentRegistry::Entry, std::less<>> byName;
    std::map<std::type_index, std::string> byType;
};
// Filled during static initialisation, so it must exist before the first registration.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

bool ComponentRegistry::Add(Entry entry) {
    Registry& r = TheRegistry();
    if (r.byName.count(entry.name)) {
        Log::Error("Component type '" + entry.name + "' is registered twice");
        return false;
    }
    r.byType.emplace(entry.type, entry.name);
    // The key is copied first because the entry, its name included, is moved in the call below.
    std::string name = entry.name;
    r.byName.emplace(std::move(name), std::move(entry));
    return true;
}

// The returned pointer stays valid through later registrations, since a map does not move its
// nodes on insertion.
const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : Find(it->second);
}

}  // namespace engine
