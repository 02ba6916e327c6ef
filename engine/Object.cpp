/*
 * Turns the free functions for creating, destroying and finding objects into calls on the current
 * World, which holds all the state; nothing is kept here between calls. The Instantiate overloads
 * meet in one helper that picks a scene, clones and places the copy in a single batch. Creating,
 * destroying and listing need a current World and assert it, while the lookups by id answer null
 * without one.
 */
#include "engine/Object.h"

#include <cassert>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
World& TheWorld() {
    World* world = World::current();
    assert(world && "no current World");
    return *world;
}

// Where a new copy goes: under its parent (and in its scene), else the scene being built, else the
// active scene.
Scene* TargetScene(World& world, Transform* parent) {
    if (parent) return parent->gameObject().scene();
    return world.buildTarget() ? world.buildTarget() : &world.activeScene();
}

// A null position or rotation leaves that part as the clone has it. The map is filled by the
// clone, from each original's id to its copy's id, so a caller can find counterparts afterwards.
GameObject& CloneAt(const GameObject& original, Transform* parent, const Vector3* position,
                    const Quaternion* rotation, std::unordered_map<ObjectId, ObjectId>& map) {
    World& world = TheWorld();
    // The parent decides, not the original: a template cloned with no parent or under a live one
    // becomes a live object, and anything cloned under a template becomes part of that template.
    const bool asTemplate = parent && parent->gameObject().isTemplate();
    // One batch around clone and placement: Awake sees the copy where it was put.
    world.BeginBatch();
    GameObject& copy = world.Clone(original, parent, TargetScene(world, parent), asTemplate, map);
    if (position) copy.transform().SetPosition(*position);
    if (rotation) copy.transform().SetRotation(*rotation);
    world.EndBatch();
    return copy;
}
}  // namespace

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    std::unordered_map<ObjectId, ObjectId> map;
    return CloneAt(original, parent, &position, &rotation, map);
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    std::unordered_map<ObjectId, ObjectId> map;
    return CloneAt(original, parent, nullptr, nullptr, map);
}

Component& Instantiate(const Component& original, Vector3 position, Quaternion rotation, Transform* parent) {
    std::unordered_map<ObjectId, ObjectId> map;
    CloneAt(original.gameObject(), parent, &position, &rotation, map);
    // Looked up by id only after the batch has ended, since the copy's components wake there and
    // may destroy things. For example, if the original has id 7 and the map holds 7 -> 42,
    // component 42 is returned.
    Component* copy = TheWorld().FindComponent(map.at(original.id()));
    assert(copy && "the copy's counterpart was destroyed while it woke");
    return *copy;
}

void Destroy(GameObject& object, float delay) {
    TheWorld().QueueDestroy(object, delay);
}
void Destroy(Component& component, float delay) {
    TheWorld().QueueDestroy(component, delay);
}
void DontDestroyOnLoad(GameObject& object) {
    TheWorld().MoveToKeepAlive(object);
}

namespace Templates {
GameObject* Get(std::string_view name) {
    return TheWorld().GetTemplate(name);
}
GameObject& Create(std::string name) {
    return TheWorld().CreateTemplate(std::move(name));
}
GameObject& CreateChild(GameObject& parent, std::string name) {
    assert(parent.isTemplate() && "CreateChild builds templates");
    // Made with no scene, so the child belongs to the template tree only through the parent set
    // next.
    GameObject& child = TheWorld().CreateObject(std::move(name), nullptr, true);
    child.transform().SetParent(&parent.transform(), false);
    return child;
}
}  // namespace Templates

namespace detail {

const std::vector<Component*>& AllComponents() {
    return TheWorld().components();
}

void ComponentsOfClass(std::type_index type, bool (*isA)(const Component&), std::vector<Component*>& out) {
    TheWorld().ComponentsOfClass(type, isA, out);
}

bool InLoadedScene(const Component& component) {
    const GameObject& o = component.gameObject();
    return o.scene() && !o.isTemplate();
}

// No assert here, so an id can be resolved even when no World exists; the result is then null, as
// for a missing object.
GameObject* FindObjectById(ObjectId id) {
    World* world = World::current();
    return world ? world->FindObject(id) : nullptr;
}

Transform* FindTransformById(ObjectId id) {
    GameObject* o = FindObjectById(id);
    return o ? &o->transform() : nullptr;
}

Component* FindComponentById(ObjectId id) {
    World* world = World::current();
    return world ? world->FindComponent(id) : nullptr;
}

ObjectId IdOf(const GameObject& object) {
    return object.id();
}
// A transform goes by its object's id, which is what FindTransformById expects back.
ObjectId IdOf(const Transform& transform) {
    return transform.gameObject().id();
}
ObjectId IdOf(const Component& component) {
    return component.id();
}

}  // namespace detail
}  // namespace engine
