// Renderer: draws an object with materials. Materials are assets shared by
// name (see Material.h): sharedMaterial()/sharedMaterials change the asset for
// every user; material()/materials() first give this renderer its own copies
// ("<name> (Instance)") and change only those, as the usual engine does. After
// that the copies are what sharedMaterial() returns too. A cloned renderer
// shares its original's materials until it asks for its own.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    // Slot 0 (nullptr when the renderer has none).
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of slot 0, made on first use (a renderer without materials gets a
    // fresh "Default-Material").
    Material& material();
    // Makes `material` this renderer's own slot 0 (no copy is taken).
    void SetMaterial(std::shared_ptr<Material> material);
    // Own copies of every slot.
    std::vector<Material*> materials();

    void Fields(FieldVisitor& v) override;

private:
    Material& Own(std::size_t slot);

    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;  // per slot: the material is this renderer's own copy
};

class MeshRenderer : public Renderer {};
class SkinnedMeshRenderer : public Renderer {};

}  // namespace engine
