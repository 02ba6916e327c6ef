// The rigid-body simulation behind the physics components: bodies made of
// box, sphere and capsule shapes, a fixed step, ray and sphere queries and the
// touching pairs of each step as enter / stay / exit events.
//
// It knows nothing of scene objects: a body is a handle, a shape carries the
// caller's key (the collider's id) and layer, and every result speaks in keys.
// The physics system (Physics.h) owns one and mirrors the components into it.
// Everything here is in world units, seconds and kilograms; poses are world
// poses. Results never depend on addresses: pairs and overlaps are sorted by
// key, so the same calls give the same answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Static bodies never move by simulation (they may be moved by hand);
// kinematic bodies follow the poses they are given and push dynamic ones;
// dynamic bodies are moved by forces, gravity and contacts.
enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

// How AddForce interprets its vector, as in the usual engine.
enum class ForceMode : uint8_t {
    Force,           // mass * distance / time^2, spread over the step
    Acceleration,    // distance / time^2, mass ignored
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
};

struct PhysicsShape {
    enum class Type : uint8_t { Box, Sphere, Capsule };
    Type type = Type::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                    // sphere and capsule
    float height = 2.0f;                    // capsule, end to end including the caps
    int direction = 1;                      // capsule axis: 0 x, 1 y, 2 z
    Vector3 center;                         // pose relative to the body, sizes already scaled
    Quaternion rotation;
    uint64_t key = 0;  // the caller's id for this shape (never 0)
    int layer = 0;     // 0..31
};

struct BodyDesc {
    BodyKind kind = BodyKind::Static;
    bool isTrigger = false;  // reports overlaps, never pushes
    // Bodies with the same non-zero owner never meet each other (a rigid body
    // and the trigger volumes riding on it). A non-zero owner also marks the
    // body as belonging to a rigid body for the pairing rule.
    uint64_t owner = 0;
    int layer = 0;  // for pairing in the broadphase; shapes keep their own for queries
    float mass = 1.0f;
    Vector3 position;
    Quaternion rotation;
    std::vector<PhysicsShape> shapes;
};

struct RayHitResult {
    uint64_t key = 0;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// One change of a touching pair of shapes. a < b. Solid pairs report Enter
// only; trigger pairs (either side a trigger) report all three phases.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    uint64_t a = 0, b = 0;
    Vector3 point;         // deepest contact, world
    Vector3 normal;        // from b towards a
    float separation = 0;  // negative while pressing into each other
    Vector3 velocityA;     // linear velocities just before the step
    Vector3 velocityB;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies (handles are never reused while the world lives) ---
    using BodyId = uint64_t;  // 0 is none
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id);
    bool Exists(BodyId id) const;
    // Replaces kind, trigger flag, owner, layer, mass and shapes; keeps pose and velocity.
    void Rebuild(BodyId id, const BodyDesc& desc);

    // Kinematic bodies move there during the next step (pushing what is in the
    // way); others jump there at once. teleport makes a kinematic body jump too.
    // refreshBounds: queries see the move at once; without it the next step does (cheaper).
    void SetPose(BodyId id, Vector3 position, Quaternion rotation, bool teleport = false,
                 bool refreshBounds = true);
    Vector3 Position(BodyId id) const;
    Quaternion Rotation(BodyId id) const;
    void GetPose(BodyId id, Vector3& position, Quaternion& rotation) const;

    Vector3 LinearVelocity(BodyId id) const;
    void SetLinearVelocity(BodyId id, Vector3 v);
    Vector3 AngularVelocity(BodyId id) const;  // radians per second
    void SetAngularVelocity(BodyId id, Vector3 w);
    void AddForce(BodyId id, Vector3 force, ForceMode mode);
    void AddForceAtPosition(BodyId id, Vector3 force, Vector3 worldPoint, ForceMode mode);
    void AddTorque(BodyId id, Vector3 torque, ForceMode mode);
    Vector3 PointVelocity(BodyId id, Vector3 worldPoint) const;

    // drag as the usual engine's: the velocity shrinks by 1 / (1 + drag * dt) per step.
    void SetDrag(BodyId id, float drag, float angularDrag);
    void SetGravityEnabled(BodyId id, bool on);
    // 1 lets the body move / turn along a world axis, 0 freezes it.
    void SetFreeze(BodyId id, Vector3 linearFactor, Vector3 angularFactor);
    bool IsSleeping(BodyId id) const;
    void Sleep(BodyId id);
    void WakeUp(BodyId id);

    // --- simulation ---
    void SetGravity(Vector3 g);
    Vector3 Gravity() const;
    // One step of dt seconds; afterwards Events() holds the pair changes.
    void Step(float dt);
    std::span<const ContactEvent> Events() const;
    // Ends every pair of the shape with this key at once (its collider left the
    // simulation) and returns the trigger pairs that were open, so the caller can
    // deliver their exits while the collider still exists. No later step reports them.
    std::vector<std::pair<uint64_t, uint64_t>> ForgetPairsOf(uint64_t key);

    // The layer matrix decides which body layers meet in the broadphase.
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // --- queries; layerMask has bit n set for layer n ---
    // ignoreOwner: bodies of this owner are passed through (a wheel looking past its own car).
    std::optional<RayHitResult> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                        uint32_t layerMask, bool includeTriggers,
                                        uint64_t ignoreOwner = 0) const;
    // Keys of every shape that touches or lies inside the sphere, ascending.
    std::vector<uint64_t> OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                        bool includeTriggers) const;

    size_t BodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
