/*
 * Keeps local placements and composes world placements from them on demand. The local setters skip
 * bit-identical values and otherwise call Changed(), which drops the cached world values from here
 * down, refreshes the identity flag and lists the transform in the World's TransformChanges unless
 * it belongs to a template. World reads below a parent go through Fresh() and Recompose(), while
 * the point and vector conversions walk the parent chain themselves and take a shortcut through
 * identity transforms. SetParent() keeps child lists, physics counts, scene and caches in step.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {
Vector3 SafeInverse(Vector3 s) {
    // A flattened axis has no inverse; 0 keeps infinities out of the local values computed from
    // it.
    auto inv = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}

// Bit equality: writing back the value a transform already has is no change (NaN matches
// itself, and -0 differs from 0 because it composes differently).
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Through a transform with the identity placement the full arithmetic keeps every finite
// component as it is, except that a zero may come out with the other sign. Going up, the +0
// position added last turns every zero into +0, which adding +0 does too; going down and for
// directions, the sign of a -0 depends on the other components, so only a vector without one skips
// the arithmetic. Infinities and NaN always take it.
bool Finite(Vector3 v) {
    // One infinite or NaN component makes the sum non-finite. Huge finite components can overflow
    // it too, which merely sends the point through the full arithmetic.
    return std::isfinite(v.x + v.y + v.z);
}
bool PassesIdentity(Vector3 v) {
    std::uint32_t bits[3];
    std::memcpy(bits, &v, sizeof bits);
    bool passes = true;
    for (const std::uint32_t b : bits) passes &= (b != 0x80000000u) & ((b & 0x7f800000u) != 0x7f800000u);
    return passes;
}
}  // namespace

// --- the list of changes ---------------------------------------------------------------------------

TransformChanges::~TransformChanges() {
    // A transform that outlives the list must not find a stale slot, since its destructor would
    // then call Forget().
    for (Transform* t : listed_) t->listedAt_ = Transform::kUnlisted;
}

void TransformChanges::Note(Transform& t) {
    t.listedAt_ = static_cast<std::uint32_t>(listed_.size());
    listed_.push_back(&t);
}

// Fills the gap with the last entry, so removal needs no search: forgetting A in [A, B, C] leaves
// [C, B]. When t is itself the last entry, its slot is rewritten first, so kUnlisted has to be set
// at the end.
void TransformChanges::Forget(Transform& t) {
    Transform* last = listed_.back();
    listed_[t.listedAt_] = last;
    last->listedAt_ = t.listedAt_;
    listed_.pop_back();
    t.listedAt_ = Transform::kUnlisted;
}

void TransformChanges::TakeInto(std::vector<Transform*>& out) {
    // Whatever `out` held is swapped in and cleared, so a caller passing the same vector each time
    // lets both buffers be reused.
    out.swap(listed_);
    listed_.clear();
    for (Transform* t : out) t->listedAt_ = Transform::kUnlisted;
}

// --- the transform -----------------------------------------------------------------------------------

Transform::~Transform() {
    if (listedAt_ != kUnlisted) owner_->world_->transformChanges().Forget(*this);
}

void Transform::ListIn() {
    if (owner_->isTemplate()) return;
    owner_->world_->transformChanges().Note(*this);
}

const Transform::WorldCache& Transform::Recompose() const {
    WorldCache& c = cache_;
    if (parent_) {
        // Bringing the parent up to date first keeps the rule that a valid cache has a valid
        // parent cache. DropWorld() stops at the first invalid cache, so a valid one below it
        // would never be dropped.
        const WorldCache& up = parent_->Fresh();
        c.rotation = (up.rotation * localRotation_).normalized();
        c.scale = Vector3::Scale(up.scale, localScale_);
        // Goes through every ancestor's own scale and rotation, because the combined scale in `up`
        // is not exact when non-uniform scales meet rotations.
        c.position = parent_->TransformPoint(localPosition_);
    } else {
        c.rotation = localRotation_;
        c.scale = localScale_;
        c.position = localPosition_;
    }
    c.valid = true;
    return c;
}

void Transform::DropWorldBelow() {
    cache_.valid = false;
    for (Transform* child : children_) child->DropWorld();
}

bool Transform::IsIdentity() const {
    return SameBits(localPosition_, Vector3{}) && SameBits(localRotation_, Quaternion{}) &&
           SameBits(localScale_, Vector3::one());
}

// Moves this subtree's physics count from the old ancestors to the new ones, so the subtraction
// must run before parent_ changes. The children_ lists are left to the caller.
void Transform::SetParentLink(Transform* parent) {
    if (physicsBelow_ != 0)
        for (Transform* t = parent_; t; t = t->parent_) t->physicsBelow_ -= physicsBelow_;
    parent_ = parent;
    if (physicsBelow_ != 0)
        for (Transform* t = parent_; t; t = t->parent_) t->physicsBelow_ += physicsBelow_;
    Changed();
    Reshaped();
}

void Transform::SetLocalPosition(Vector3 local) {
    if (SameBits(local, localPosition_)) return;
    localPosition_ = local;
    Changed();
}

void Transform::SetLocalRotation(Quaternion local) {
    if (SameBits(local, localRotation_)) return;
    localRotation_ = local;
    Changed();
}

void Transform::SetLocalScale(Vector3 local) {
    if (SameBits(local, localScale_)) return;
    localScale_ = local;
    Changed();
}

void Transform::SetLocalPositionAndRotation(Vector3 local, Quaternion rotation) {
    // Both values are stored before the single Changed(), so a combined move raises changeCount()
    // by one.
    if (SameBits(local, localPosition_) && SameBits(rotation, localRotation_)) return;
    localPosition_ = local;
    localRotation_ = rotation;
    Changed();
}

// A point that passed one unmoved transform passes the next unchanged, so a chain of containers
// costs one look at the point, not one each.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    bool clean = false;  // p is finite and without a -0
    for (const Transform* t = this; t; t = t->parent_) {
        if (t->identity_ && clean) continue;
        if (t->identity_ && Finite(p)) {
            p = p + Vector3{};
            clean = true;
            continue;
        }
        // Scale, then rotate, then move. The result may hold a -0 or be non-finite, so the next
        // identity transform has to look at it again.
        p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
        clean = false;
    }
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    int clean = -1;
    return ToLocal(world, clean);
}

Vector3 Transform::ToLocal(Vector3 world, int& clean) const {
    // Recurses to the root first, so the point is converted from the outermost transform inwards;
    // `clean` is shared by the whole recursion.
    const Vector3 inParent = parent_ ? parent_->ToLocal(world, clean) : world;
    if (identity_) {
        if (clean < 0) clean = PassesIdentity(inParent) ? 1 : 0;
        if (clean > 0) return inParent;
    }
    clean = -1;
    // Undoes TransformPoint's steps in reverse. Unrotated, with position x 10 and scale 2, world x
    // 14 becomes (14 - 10) / 2 = 2.
    return Vector3::Scale(SafeInverse(localScale_),
                          Quaternion::Inverse(localRotation_) * (inParent - localPosition_));
}

Vector3 Transform::TransformVector(Vector3 local) const {
    Vector3 v = local;
    int clean = -1;
    for (const Transform* t = this; t; t = t->parent_) {
        if (t->identity_) {
            if (clean < 0) clean = PassesIdentity(v) ? 1 : 0;
            if (clean > 0) continue;
        }
        // Positions are left out, since a vector has length and direction but no place.
        v = t->localRotation_ * Vector3::Scale(t->localScale_, v);
        clean = -1;
    }
    return v;
}

void Transform::SetPosition(Vector3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quaternion world) {
    SetLocalRotation(parent_ ? (Quaternion::Inverse(parent_->rotation()) * world).normalized()
                             : world.normalized());
}

void Transform::SetPositionAndRotation(Vector3 world, Quaternion rot) {
    SetPosition(world);
    SetRotation(rot);
}

void Transform::PlaceBySimulation(Vector3 world, Quaternion rot) {
    const Vector3 position = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Quaternion rotation =
        parent_ ? (Quaternion::Inverse(parent_->rotation()) * rot).normalized() : rot.normalized();
    if (SameBits(position, localPosition_) && SameBits(rotation, localRotation_)) return;
    localPosition_ = position;
    localRotation_ = rotation;
    // LocalChanged() instead of Changed() leaves this transform off the list; the children moved
    // along with it and are listed instead.
    LocalChanged();
    for (Transform* child : children_) child->Listed();
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would make each walk along parent_ endless.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + owner_->name + "' under itself or one of its children");
        return;
    }
    if (parent && parent->owner_->isTemplate() != owner_->isTemplate()) {
        Log::Error("Cannot parent '" + owner_->name + "' across a template boundary");
        return;
    }
    // Read before relinking, because afterwards the world values are composed through the new
    // parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    SetParentLink(parent);
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // Each setter works from the parent's world values alone. World scale 3 under a parent of
        // scale 2 gives local 1.5; under a zero scale it gives 0.
        SetPosition(worldPos);
        SetRotation(worldRot);
        SetLocalScale(parent_ ? Vector3::Scale(worldScale, SafeInverse(parent_->lossyScale())) : worldScale);
    }
    World& world = *owner_->world_;
    // Detaching to no parent keeps the current scene. ActivateChanged() comes last, when link,
    // placement and scene are settled.
    if (parent_ && parent_->owner_->scene() != owner_->scene())
        world.SetSceneRecursive(*owner_, parent_->owner_->scene());
    world.ActivateChanged(*owner_);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // Removed first, so the index counts positions among the others: moving A to 1 in [A, B, C]
    // gives [B, A, C], and an index of 9 puts it last.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    // Each round takes one name: "Model/Head" looks for "Model" here, then "Head" below it. The
    // first child with a matching name is followed without going back to a later namesake. An
    // empty path gives nullptr.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : at->children_)
            if (child->owner_->name == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
