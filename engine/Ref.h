// Ref<T>: a handle to a game object, transform or component that goes stale safely. It holds the
// target's id, never its address: get() looks the id up in the current World and yields nullptr once
// the target has been destroyed (at the end of the frame its Destroy was called in). Ids are never
// reused, so a Ref can never come back pointing at something else.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class GameObject;
class Transform;
class Component;

using ObjectId = std::uint64_t;  // ids of game objects and components share one counter; 0 is none

namespace detail {
GameObject* FindObjectById(ObjectId id);
Transform* FindTransformById(ObjectId id);
Component* FindComponentById(ObjectId id);
ObjectId IdOf(const GameObject& object);
ObjectId IdOf(const Transform& transform);
ObjectId IdOf(const Component& component);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? detail::IdOf(*target) : 0) {}
    Ref(T& target) : id_(detail::IdOf(target)) {}
    // A Ref to a derived component converts to a Ref to its base.
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other) : id_(other.id()) {}

    T* get() const {
        if (id_ == 0) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return detail::FindObjectById(id_);
        } else if constexpr (std::is_same_v<T, Transform>) {
            return detail::FindTransformById(id_);
        } else {
            // The id was taken from a T, so the component behind it is one.
            return static_cast<T*>(detail::FindComponentById(id_));
        }
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    ObjectId id() const { return id_; }
    void Reset() { id_ = 0; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    template <class, class>
    friend struct FieldTraits;
    ObjectId id_ = 0;
};

}  // namespace engine
