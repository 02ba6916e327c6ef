// Transform: where a game object is, and its place in the hierarchy. Every GameObject owns exactly
// one. Local values are stored; world values are composed through the parents (the usual
// translate-rotate-scale chain), so moving a parent moves its children at once.
//
// Every write of the local placement goes through a setter, so a change is never missed: it bumps
// the transform's changeCount() and drops the kept world placement of the transform and of everything
// below it. World position, rotation and scale are kept between reads, so reading an unchanged
// transform costs no walk up the parents; they are recomposed only after a change on the chain: the
// same arithmetic as composing from scratch, bit for bit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/PhysicsSlot.h"

namespace engine {

class GameObject;
class Transform;

// The transforms that changed since the list was last taken, each listed once: a new local
// placement, a new parent, a component added to or taken from its object, or a new layer or static
// flag on its object. One per World; the
// physics system takes it at every sync and looks below each listed transform, so scenery that
// stays put costs it nothing. Template objects are never listed.
class TransformChanges {
public:
    TransformChanges() = default;
    TransformChanges(const TransformChanges&) = delete;
    TransformChanges& operator=(const TransformChanges&) = delete;
    ~TransformChanges();

    std::size_t size() const { return listed_.size(); }

private:
    friend class Transform;
    friend class PhysicsSystem;  // the one reader: two would each see only part of the changes
    // Hands the listed transforms over (in no particular order) and starts an empty list.
    void TakeInto(std::vector<Transform*>& out);
    void Note(Transform& t);
    void Forget(Transform& t);

    std::vector<Transform*> listed_;
};

class Transform {
public:
    // --- local placement, relative to the parent (or the world at the root) ---
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 local);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion local);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 local);
    void SetLocalPositionAndRotation(Vector3 local, Quaternion rotation);
    // Bumped by every write that changes the local placement, and by re-parenting; never by reads
    // or by writing back the value already there.
    std::uint32_t changeCount() const { return changes_; }

    GameObject& gameObject() const { return *owner_; }

    // --- world placement ---
    Vector3 position() const { return parent_ ? Fresh().position : localPosition_; }
    void SetPosition(Vector3 world);
    Quaternion rotation() const { return parent_ ? Fresh().rotation : localRotation_; }
    void SetRotation(Quaternion world);
    void SetPositionAndRotation(Vector3 world, Quaternion rotation);
    // World Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    // Product of the scales up the chain (exact for uniform scales).
    Vector3 lossyScale() const { return parent_ ? Fresh().scale : localScale_; }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns forward towards a world point, keeping up as close to `worldUp` as possible.
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }
    // Rotates by Euler angles in degrees about the local axes.
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

    // --- local <-> world ---
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Vector3 TransformVector(Vector3 local) const;

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    // Re-parents (nullptr: to the scene root of the parent's scene). With worldPositionStays the world
    // placement is kept, otherwise the local one. A child moves to its new parent's scene. Parenting
    // under itself or a descendant is refused with an error.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A direct child by name, or a path of names ("Model/Head"); nullptr when missing.
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

private:
    friend class GameObject;
    friend class World;
    friend class TransformChanges;
    friend class PhysicsSystem;
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    // World values. A kept one is valid only while its parent's is (see DropWorld), so a valid
    // cache is up to date and a read needs to look no further.
    struct WorldCache {
        bool valid = false;  // false after a change here or above, or a new parent
        Vector3 position, scale;
        Quaternion rotation;
    };
    // The cache of this transform, brought up to date with the local placements up the chain.
    const WorldCache& Fresh() const { return cache_.valid ? cache_ : Recompose(); }
    const WorldCache& Recompose() const;
    // Drops the kept world values of this transform and of everything below it. Below a dropped
    // cache every cache is dropped already, so the walk stops at the first one it meets.
    void DropWorld() {
        if (cache_.valid) DropWorldBelow();
    }
    void DropWorldBelow();
    void SetParentLink(Transform* parent);
    // InverseTransformPoint from the root down; `clean` tells whether the point so far is known to
    // pass unmoved transforms unchanged (1), known not to (0) or not looked at yet (-1).
    Vector3 ToLocal(Vector3 world, int& clean) const;
    // SetPositionAndRotation for a pose the physics simulation gave this transform's body: the
    // body is already there, so only what sits below goes on the list of changes.
    void PlaceBySimulation(Vector3 world, Quaternion rotation);
    // Every local change ends here.
    void Changed() {
        LocalChanged();
        Listed();
    }
    void LocalChanged() {
        DropWorld();
        identity_ = IsIdentity();
        ++changes_;
    }
    bool IsIdentity() const;
    // Puts it on its World's list of changes, once.
    void Listed() {
        if (listedAt_ == kUnlisted) ListIn();
    }
    // The same for a change beyond the pose (a new parent, a component come or gone, a new layer or
    // static flag): what the physics built from this object and everything below it is looked at
    // afresh, not only placed again.
    void Reshaped() {
        Listed();
        if (listedAt_ != kUnlisted) reshaped_ = true;
    }
    void ListIn();
    static constexpr std::uint32_t kUnlisted = ~std::uint32_t{0};
    // Registered colliders and rigid bodies come and go (the physics counts them), so its walks
    // below a changed transform skip the branches that hold none.
    void CountPhysics(int delta) {
        for (Transform* t = this; t; t = t->parent_) t->physicsBelow_ += delta;
    }

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    std::uint32_t changes_ = 0;
    std::uint32_t listedAt_ = kUnlisted;  // its slot in the World's TransformChanges
    bool reshaped_ = false;               // listed for more than a new pose (see Reshaped)
    // Placed at its parent's origin, unturned and unscaled (containers, most often): the
    // conversions through it then keep a point as it is (see Transform.cpp).
    bool identity_ = true;
    std::int32_t physicsBelow_ = 0;  // registered colliders and rigid bodies on it and below it
    // The physics system's records of its own object's registered colliders and rigid bodies,
    // chained through the records.
    detail::ColliderRec* colliders_ = nullptr;
    detail::RigidRec* rigidbodies_ = nullptr;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable WorldCache cache_;
};

}  // namespace engine
