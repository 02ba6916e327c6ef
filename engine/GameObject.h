// GameObject: a named node of a scene with a Transform and a list of components.
//
// Objects live in the World's stable storage and are addressed by id (see Ref.h). Create them with
// GameObject::Create, Instantiate (Object.h) or from content; destroy them with Destroy, which takes
// effect at the end of the frame. An object either belongs to a loaded scene or is a template: a
// prototype kept outside every scene that never ticks and only serves to be cloned.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;
class World;

class GameObject {
public:
    std::string name;
    std::string tag = "Untagged";
    // 0..31, see LayerMask. What the object's colliders meet and which queries see them.
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Static scenery: navigation bakes it.
    bool isStatic() const { return isStatic_; }
    void SetStatic(bool isStatic);

    // A new empty object at the root of the active scene (or of the scene being built).
    static GameObject& Create(std::string name = "GameObject");
    // The first object active in the hierarchy with this name / tag, in creation order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ObjectId id() const { return id_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // The loaded scene that owns it; nullptr for a template.
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return template_; }
    // Destroy was called: still usable until the end of the frame.
    bool isDestroying() const { return destroying_; }

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents (templates too, though they never tick).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating disables every component below (OnDisable) and stops their routines; activating
    // wakes components not woken yet (Awake) and enables them (OnEnable).
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // --- components ---
    // Adds a component; on an object active in the hierarchy it is woken and enabled at once.
    template <class T>
    T& AddComponent();
    // Adds a component by registered type name; nullptr (and an error line) for an unknown name.
    Component* AddComponent(std::string_view typeName);
    // The first component of type T (or T's interface), in the order they were added; also the
    // Transform, so GetComponent<Transform>() works as it does for components.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Depth first, itself first; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Itself, then up the parents.
    template <class T>
    T* GetComponentInParent() const;
    std::span<const std::unique_ptr<Component>> components() const { return components_; }

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World& world, ObjectId id, std::string objectName);

    Component& Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    ObjectId id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    std::size_t slot_ = 0;  // index in the World's creation-order list
    int layer_ = 0;
    bool isStatic_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool template_ = false;
    bool destroying_ = false;
};

// --- templates -------------------------------------------------------------------------------------

namespace detail {
// One address per class asked for: the key of the World's remembered answers.
template <class T>
inline constexpr char kClassKey = 0;
template <class T>
bool IsA(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>)
        return true;
    else
        return dynamic_cast<const T*>(&c) != nullptr;
}
// A component known to be a T, as one: a plain cast where the classes allow it.
template <class T>
T* KnownAs(Component* c) {
    if constexpr (requires { static_cast<T*>(c); })
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T& GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component class");
    auto component = std::make_unique<T>();
    ComponentRegistry::SetCloner<T>(*component);
    return static_cast<T&>(Attach(std::move(component)));
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return const_cast<Transform*>(&transform_);
    } else {
        for (const auto& c : components_)
            if (c->IsOfClass(&detail::kClassKey<T>, &detail::IsA<T>)) return detail::KnownAs<T>(c.get());
        return nullptr;
    }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    static_assert(!std::is_same_v<T, Transform>, "an object has exactly one transform()");
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->IsOfClass(&detail::kClassKey<T>, &detail::IsA<T>)) out.push_back(detail::KnownAs<T>(c.get()));
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    static_assert(!std::is_same_v<T, Transform>, "walk transform().children() instead");
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->IsOfClass(&detail::kClassKey<T>, &detail::IsA<T>)) {
            out.push_back(detail::KnownAs<T>(c.get()));
            if (firstOnly) return;
        }
    }
    for (const Transform* child : transform_.children()) {
        child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* match = t->gameObject().GetComponent<T>()) return match;
    return nullptr;
}

inline Transform& Component::transform() const {
    return owner_->transform();
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace engine
