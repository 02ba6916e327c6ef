// Shaders and materials, looked up by name from content/materials/ (see
// content/ASSETS.md). A registered material is shared: every renderer that
// lists it sees a change made through Renderer::sharedMaterial(). A renderer's
// material() makes that renderer its own copy first, as the usual engine does.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Fields.h"

namespace engine {

struct Shader {
    std::string name;  // empty: no shader

    bool empty() const { return name.empty(); }
    bool operator==(const Shader&) const = default;

    // The listed shader, or the empty one with a warning naming `name`.
    static Shader Find(std::string_view name);
};

class Material {
public:
    Material() = default;
    Material(std::string name, Shader shader) : name(std::move(name)), shader(std::move(shader)) {}

    std::string name;
    Shader shader;
    // The main colour ("_Color"); color() and SetColor() without a property name use it.
    Color color = Color::white();
    std::string mainTexture;
    int renderQueue = -1;  // -1: the shader's own

    // Named colour and number properties; the main colour is the property "_Color".
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    bool HasProperty(std::string_view property) const;

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

namespace Materials {
// The shared registered material, or nullptr with a warning naming `name`.
std::shared_ptr<Material> Get(std::string_view name);
bool Has(std::string_view name);
// Adds or replaces a material or shader made by code.
void Register(std::shared_ptr<Material> material);
void RegisterShader(std::string_view name);
bool HasShader(std::string_view name);
// Reads every list in `dir` on top of what is registered; returns the number of materials added.
std::size_t LoadDirectory(const std::filesystem::path& dir);
// Empties both registries and keeps them empty.
void Clear();
// Empties them and reloads content/materials/ at the next lookup.
void Reset();
}  // namespace Materials

// Content: a material's or shader's name (null for none). An unlisted name is an error naming the field.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static void Load(const nlohmann::json& j, std::shared_ptr<Material>& v, FieldVisitor&);
};
template <>
struct FieldTraits<Shader> {
    static void Load(const nlohmann::json& j, Shader& v, FieldVisitor&);
};

}  // namespace engine
