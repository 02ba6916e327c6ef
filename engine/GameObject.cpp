/*
 * Creates and finds objects in the current World and changes the state that World and Transform
 * must hear about. Setters store the new value first and then notify, and do nothing when the
 * value is unchanged. Both ways of adding a component end in Attach, which links it to its owner
 * before the World learns of it.
 */
#include "engine/GameObject.h"

#include <cassert>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// transform_ receives *this while members declared after it, such as components_ and scene_, are
// still uninitialised, so Transform's constructor must not read them.
GameObject::GameObject(World& world, ObjectId id, std::string objectName)
    : name(std::move(objectName)), world_(&world), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name) {
    World* world = World::current();
    assert(world && "GameObject::Create needs a World");
    // A scene under construction takes precedence over the active one.
    Scene* scene = world->buildTarget() ? world->buildTarget() : &world->activeScene();
    return world->CreateObject(std::move(name), scene, false);
}

GameObject* GameObject::Find(std::string_view name) {
    World* world = World::current();
    if (!world) return nullptr;
    // A linear scan that skips empty entries, objects without a scene and inactive ones. With two
    // objects named "Door", the first inactive, the second is returned.
    for (const auto& o : world->objects())
        if (o && o->scene_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    World* world = World::current();
    if (!world) return nullptr;
    for (const auto& o : world->objects())
        if (o && o->scene_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    World* world = World::current();
    if (!world) return out;
    for (const auto& o : world->objects())
        if (o && o->scene_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// Both change what the object's colliders are made of: its transform goes on the list of changes,
// so the physics looks at them again at its next sync.
void GameObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    transform_.Reshaped();
}

void GameObject::SetStatic(bool isStatic) {
    if (isStatic == isStatic_) return;
    isStatic_ = isStatic;
    transform_.Reshaped();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->ActivateChanged(*this);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const ComponentRegistry::Entry* entry = ComponentRegistry::Find(typeName);
    if (!entry) {
        Log::Error("Unknown component type '" + std::string(typeName) + "' on object '" + name + "'");
        return nullptr;
    }
    return &Attach(entry->create());
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    // Taken before the move, which leaves component null. The reference outlives growth of
    // components_, since the vector moves the pointers and not the components.
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    world_->RegisterComponent(c);
    return c;
}

}  // namespace engine
