/*
 * Manages material slots that are either shared or owned by one renderer. Own() replaces a shared
 * slot with a private copy on first request, and owned_ remembers which slots have been through
 * that, so it must stay the same length as materials_.
 */
#include "engine/Renderer.h"

namespace engine {

VEXLINGS_COMPONENT(MeshRenderer);
VEXLINGS_COMPONENT(SkinnedMeshRenderer);

// Both renderers now point at the same materials, so even slots the original owned count as shared
// in the copy.
Renderer::Renderer(const Renderer& other)
    : Component(other), materials_(other.materials_), owned_(other.materials_.size(), false) {}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        owned_.push_back(false);
        return;
    }
    materials_[0] = std::move(material);
    owned_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.assign(materials_.size(), false);
}

Material& Renderer::Own(std::size_t slot) {
    if (!owned_[slot]) {
        // An empty slot gets a fresh default material, so the reference returned is never to null.
        auto copy = materials_[slot] ? std::make_shared<Material>(*materials_[slot])
                                     : std::make_shared<Material>("Default-Material", Shader{});
        copy->name += " (Instance)";
        materials_[slot] = std::move(copy);
        owned_[slot] = true;
    }
    return *materials_[slot];
}

Material& Renderer::material() {
    if (materials_.empty()) {
        materials_.push_back(nullptr);
        owned_.push_back(false);
    }
    return Own(0);
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    // A null material is left unowned, so that a later material() call fills the slot instead of
    // dereferencing null.
    owned_[0] = materials_[0] != nullptr;
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(&Own(i));
    return out;
}

void Renderer::Fields(FieldVisitor& v) {
    v.Field("materials", materials_);
    if (v.loading()) owned_.assign(materials_.size(), false);
}

}  // namespace engine
