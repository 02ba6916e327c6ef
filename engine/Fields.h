// Serialised fields of components and of the value types they hold.
//
// A component lists the fields that content may set, once:
//
//   void Fields(FieldVisitor& v) override {
//       BaseHuman::Fields(v);           // a base class's fields first
//       v.Field("speed", speed);
//       v.Field("target", target);      // Ref<Transform>: remapped when a template is cloned
//       v.Field("ranks", ranks);        // std::vector<ZombieRank>, a struct with its own Fields()
//   }
//
// The same list serves two jobs: loading values from content JSON (scenes and templates, see
// content/FORMAT.md) and remapping Ref fields when a template is cloned, so references inside the
// cloned tree point into the copy. A field missing from the content keeps its default; a field whose
// content does not fit logs an error naming the asset, object, component and field, and also keeps its
// value. Types are supported through FieldTraits<T>, which other engine parts may specialise:
//   static void Load(const nlohmann::json& j, T& value, FieldVisitor& v);  // throw FieldError on misfit
//   static void Remap(T& value, FieldVisitor& v);                          // optional: only for refs
//
// Component classes register under their type name, in their .cpp file, so content can create them:
//   VEXLINGS_COMPONENT(ZombieHuman);
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class FieldVisitor;

// Content that does not fit a field. Thrown by FieldTraits::Load, caught and logged by the visitor.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a reference written in content ({"object": "id/Child"} or {"template": "Name"}) into the object it
// names. Supplied by the content loader; throws FieldError when it names nothing.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject& Resolve(const nlohmann::json& desc) = 0;
};

// Ids of a cloned tree's originals mapped to their copies; other ids map to themselves.
class RefRemap {
public:
    virtual ~RefRemap() = default;
    virtual ObjectId Map(ObjectId id) const = 0;
};

template <class T, class Enable = void>
struct FieldTraits;

class FieldVisitor {
public:
    // Loads fields from the JSON object `object`; `where` names the asset and owner for log lines.
    static FieldVisitor ForLoad(const nlohmann::json& object, RefResolver* resolver, std::string where);
    // Walks fields to remap Ref values.
    static FieldVisitor ForRemap(const RefRemap& remap);

    template <class T>
    void Field(std::string_view name, T& value);

    bool loading() const { return mode_ == Mode::Load; }

    // --- for FieldTraits and the loader ---
    // A visitor over a nested JSON object (a struct field or list element).
    FieldVisitor Nested(const nlohmann::json& object, std::string_view name) const;
    RefResolver* resolver() const { return resolver_; }
    const RefRemap* remap() const { return remap_; }
    const std::string& where() const { return where_; }
    // Warns about keys of the loaded object that no Field() asked for (typos in content);
    // `reserved` keys belong to the loader.
    void WarnUnknownKeys(std::initializer_list<std::string_view> reserved = {}) const;

private:
    enum class Mode { Load, Remap };
    FieldVisitor(Mode mode) : mode_(mode) {}
    void ReportError(std::string_view field, std::string_view what) const;

    Mode mode_;
    const nlohmann::json* in_ = nullptr;
    RefResolver* resolver_ = nullptr;
    const RefRemap* remap_ = nullptr;
    std::string where_;
    std::vector<std::string> visited_;
};

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if (mode_ == Mode::Remap) {
        if constexpr (requires(T & t, FieldVisitor & v) { FieldTraits<T>::Remap(t, v); })
            FieldTraits<T>::Remap(value, *this);
        return;
    }
    visited_.emplace_back(name);
    auto it = in_->find(std::string(name));
    if (it == in_->end()) return;
    try {
        FieldTraits<T>::Load(*it, value, *this);
    } catch (const std::exception& e) {
        ReportError(name, e.what());
    }
}

namespace detail {
[[noreturn]] void ThrowFieldError(std::string message);
float LoadFloat(const nlohmann::json& j);
Vector2 LoadVector2(const nlohmann::json& j);
Vector3 LoadVector3(const nlohmann::json& j);
Quaternion LoadQuaternion(const nlohmann::json& j);
int LoadLayerMask(const nlohmann::json& j);
ObjectId ResolveComponentId(GameObject& object, bool (*matches)(const Component&), const char* typeName);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static void Load(const nlohmann::json& j, bool& v, FieldVisitor&) {
        if (!j.is_boolean()) detail::ThrowFieldError("expected true or false");
        v = j.get<bool>();
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Load(const nlohmann::json& j, T& v, FieldVisitor&) {
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                detail::ThrowFieldError("integer out of range");
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            auto i = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0) detail::ThrowFieldError("integer out of range");
                if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
                    detail::ThrowFieldError("integer out of range");
            } else {
                if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
                    detail::ThrowFieldError("integer out of range");
            }
            v = static_cast<T>(i);
        } else {
            detail::ThrowFieldError("expected a whole number");
        }
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Load(const nlohmann::json& j, T& v, FieldVisitor&) {
        if (!j.is_number()) detail::ThrowFieldError("expected a number");
        v = j.get<T>();
    }
};

// Enumerations load from their integer value.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Load(const nlohmann::json& j, T& v, FieldVisitor& visitor) {
        std::underlying_type_t<T> raw{};
        FieldTraits<std::underlying_type_t<T>>::Load(j, raw, visitor);
        v = static_cast<T>(raw);
    }
};

template <>
struct FieldTraits<std::string> {
    static void Load(const nlohmann::json& j, std::string& v, FieldVisitor&) {
        if (!j.is_string()) detail::ThrowFieldError("expected a text");
        v = j.get<std::string>();
    }
};

template <>
struct FieldTraits<Vector2> {
    static void Load(const nlohmann::json& j, Vector2& v, FieldVisitor&) { v = detail::LoadVector2(j); }
};
template <>
struct FieldTraits<Vector3> {
    static void Load(const nlohmann::json& j, Vector3& v, FieldVisitor&) { v = detail::LoadVector3(j); }
};
// [x, y, z, w] or {"euler": [x, y, z]} in degrees.
template <>
struct FieldTraits<Quaternion> {
    static void Load(const nlohmann::json& j, Quaternion& v, FieldVisitor&) { v = detail::LoadQuaternion(j); }
};
// A bit mask as a number, or a list of layer names.
template <>
struct FieldTraits<LayerMask> {
    static void Load(const nlohmann::json& j, LayerMask& v, FieldVisitor&) {
        v.value = detail::LoadLayerMask(j);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Load(const nlohmann::json& j, std::vector<T>& v, FieldVisitor& visitor) {
        if (!j.is_array()) detail::ThrowFieldError("expected a list");
        std::vector<T> loaded(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldTraits<bool>::Load(j[i], b, visitor);
                loaded[i] = b;
            } else {
                FieldTraits<T>::Load(j[i], loaded[i], visitor);
            }
        }
        v = std::move(loaded);
    }
    static void Remap(std::vector<T>& v, FieldVisitor& visitor) {
        if constexpr (requires(T & t, FieldVisitor & fv) { FieldTraits<T>::Remap(t, fv); })
            for (auto& element : v) FieldTraits<T>::Remap(element, visitor);
    }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
    static void Load(const nlohmann::json& j, std::array<T, N>& v, FieldVisitor& visitor) {
        if (!j.is_array() || j.size() != N)
            detail::ThrowFieldError("expected a list of " + std::to_string(N));
        std::array<T, N> loaded = v;
        for (std::size_t i = 0; i < N; ++i) FieldTraits<T>::Load(j[i], loaded[i], visitor);
        v = loaded;
    }
    static void Remap(std::array<T, N>& v, FieldVisitor& visitor) {
        if constexpr (requires(T & t, FieldVisitor & fv) { FieldTraits<T>::Remap(t, fv); })
            for (auto& element : v) FieldTraits<T>::Remap(element, visitor);
    }
};

// Value types with their own field list (rows, ranks, settings groups): a JSON object.
template <class T>
requires(!std::is_base_of_v<Component, T>) && requires(T& t, FieldVisitor& v) {
    t.Fields(v);
}
struct FieldTraits<T> {
    static void Load(const nlohmann::json& j, T& v, FieldVisitor& visitor) {
        if (!j.is_object()) detail::ThrowFieldError("expected an object");
        FieldVisitor nested = visitor.Nested(j, "");
        T loaded = v;
        loaded.Fields(nested);
        nested.WarnUnknownKeys();
        v = std::move(loaded);
    }
    static void Remap(T& v, FieldVisitor& visitor) { v.Fields(visitor); }
};

// null, {"object": "id/Child/Path"} (an object of the same file) or {"template": "Name"}. A Ref to a
// component takes the first component of that type on the named object.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Load(const nlohmann::json& j, Ref<T>& v, FieldVisitor& visitor) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!visitor.resolver()) detail::ThrowFieldError("references cannot be set here");
        GameObject& object = visitor.resolver()->Resolve(j);
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>) {
            v.id_ = detail::IdOf(object);
        } else {
            v.id_ = detail::ResolveComponentId(
                object, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                typeid(T).name());
        }
    }
    static void Remap(Ref<T>& v, FieldVisitor& visitor) {
        if (v.id_ != 0) v.id_ = visitor.remap()->Map(v.id_);
    }
};

}  // namespace engine

// Registers a component class under its type name. Put it in the class's .cpp file, at namespace scope.
#define VEXLINGS_COMPONENT(Type)                                      \
    [[maybe_unused]] static const bool vexlings_component_##Type##_ = \
        ::engine::ComponentRegistry::Register<Type>(#Type)
