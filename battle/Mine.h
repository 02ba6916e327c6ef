// Mine: the miner's thrown mine. At its first tick it is pushed once along its right axis; it lies
// where it stops. It explodes on touching anything but the ground (a zombie it touches is hurt
// first) or, at the latest, `bangTimeout` seconds after it was made. The blast grows the mine's
// sphere collider by one unit per physics tick for `bangSize` ticks; every zombie the sphere comes to
// touch takes `damage`. The mine goes kAfterBang seconds after the blast.
#pragma once

#include <string_view>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class Mine : public engine::Component {
public:
    static constexpr std::string_view kBangNow = "BangNow";  // scheduled by name
    static constexpr float kThrowForce = 70.0f;              // the single push of a thrown mine
    static constexpr float kAfterBang = 1.0f;                // seconds the blast effect stays

    // --- settings (template) ---
    float damage = 20;                           // set by the shooter right after instantiation
    int bangSize = 4;                            // growth steps of the blast, one unit of radius each
    float bangTimeout = 2;                       // seconds until it explodes untouched
    engine::Ref<engine::GameObject> mineObject;  // the visible mine, hidden by the blast
    engine::Ref<engine::GameObject> bangFx;      // the explosion, shown by the blast
    engine::AudioClip explosionSound;
    engine::Ref<engine::Rigidbody> rigid;  // own rigid body; taken from the object when unset

    // --- state ---
    bool bangIs = false;  // exploding

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;  // schedules BangNow after bangTimeout
    void Start() override;  // the throw
    // Every contact stops the mine and hurts a zombie it meets; anything but the ground sets it off.
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Explodes now (no effect once exploding).
    void BangNow();

private:
    engine::Routine Bang();
};
