// Where the physics system keeps its record of a registered collider or rigid body: components and
// transforms hold a slot to their records, so the per-tick sync reaches them without a lookup.
#pragma once

namespace engine::detail {

struct ColliderRec;
struct RigidRec;

// A setting of a registered component changed: the physics builds its body again at the next tick.
void SettingsChanged(ColliderRec& rec);
void SettingsChanged(RigidRec& rec);

// A record pointer that copies never take: a cloned component starts unregistered.
template <class Rec>
class PhysicsSlot {
public:
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }

    Rec* get() const { return rec_; }
    void set(Rec* rec) { rec_ = rec; }

    // Writes a setting of the component; a real change (not the value already there) tells the
    // physics, if it has the component.
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed() {
        if (rec_) SettingsChanged(*rec_);
    }

private:
    Rec* rec_ = nullptr;
};

}  // namespace engine::detail
