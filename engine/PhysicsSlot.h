// Where the physics system keeps its record of a registered collider or rigid body: components and
// transforms hold a slot to their records, so the per-tick sync reaches them without a lookup.
#pragma once

namespace engine::detail {

struct ColliderRec;
struct RigidRec;

// A record pointer that copies never take: a cloned component starts unregistered.
template <class Rec>
class PhysicsSlot {
public:
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }

    Rec* get() const { return rec_; }
    void set(Rec* rec) { rec_ = rec; }

private:
    Rec* rec_ = nullptr;
};

}  // namespace engine::detail
