// Creating, destroying and finding objects in the current World.
//
// Instantiate clones an object tree with its components and their field values. References between
// objects and components inside the cloned tree (Ref fields listed in Fields()) are remapped to point
// into the copy; references to anything outside it (other objects, templates) stay shared. The copy's
// components are woken after the whole tree is built, so Awake sees a wired-up copy.
#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class World;

// A copy of `original` at the given world placement, under `parent` (nullptr: a root object of the
// active scene, or of the parent's scene). The copy keeps the original's activeSelf.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// A copy keeping the original's local placement, under `parent`.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
// Clones the component's object and returns the copy's counterpart of `original`.
Component& Instantiate(const Component& original, Vector3 position, Quaternion rotation,
                       Transform* parent = nullptr);
template <class T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Vector3 position,
                                                        Quaternion rotation, Transform* parent = nullptr) {
    return static_cast<T&>(Instantiate(static_cast<const Component&>(original), position, rotation, parent));
}

// Destroys an object with its children at the end of the frame (or at the end of the first frame
// at least `delay` game seconds later). Until then it stays usable; afterwards Refs to it are empty.
void Destroy(GameObject& object, float delay = 0.0f);
// Removes one component at the end of the frame.
void Destroy(Component& component, float delay = 0.0f);
// Moves the object's root into the keep-alive scene, which no Single load unloads.
void DontDestroyOnLoad(GameObject& object);

// Components of type T on objects of loaded scenes (never templates), in creation order; objects
// inactive in the hierarchy only with includeInactive.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Templates: prototypes outside every scene, loaded by name from content/templates/<Name>.json or made
// by code. They never tick; Instantiate makes live copies.
namespace Templates {
// The template of that name, loading it on first use; nullptr with an error line when there is none.
GameObject* Get(std::string_view name);
// A new empty template made by code (replaces none: a taken name logs an error and returns the old one).
GameObject& Create(std::string name);
// A template child under `parent` (itself a template).
GameObject& CreateChild(GameObject& parent, std::string name);
}  // namespace Templates

namespace detail {
// Every component of loaded scenes in creation order, inactive ones included.
const std::vector<Component*>& AllComponents();
bool InLoadedScene(const Component& component);
// The components of class T or a subclass of it, in creation order, templates and inactive ones
// included. Kept by class, so a search costs the components that qualify, not every one there is.
void ComponentsOfClass(std::type_index type, bool (*isA)(const Component&), std::vector<Component*>& out);
template <class T>
std::vector<T*> Found(bool includeInactive, bool firstOnly) {
    std::vector<Component*> candidates;
    ComponentsOfClass(typeid(T), &IsA<T>, candidates);
    std::vector<T*> out;
    for (Component* c : candidates) {
        if (!InLoadedScene(*c)) continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        out.push_back(KnownAs<T>(c));
        if (firstOnly) break;
    }
    return out;
}
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive) {
    const std::vector<T*> found = detail::Found<T>(includeInactive, true);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    return detail::Found<T>(includeInactive, false);
}

}  // namespace engine
