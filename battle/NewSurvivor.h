// NewSurvivor: a cage with a survivor, dropped on a cage marker by the reinforcement manager.
//
// Before its first tick it makes the survivor of its hero kind inside itself, asleep: the survivor
// component and its collider are disabled (it neither acts nor joins the squad) and its body is
// kinematic. The first survivor of the squad to touch the cage's trigger frees it once: the survivor
// wakes, joins the squad, the cage goes and the freed hero is counted for the match.
#pragma once

#include "data/SaveData.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Collider;
}
class SurvivorHuman;

class NewSurvivor : public engine::Component {
public:
    static constexpr const char* kSurvivorTag = "Survivor";
    // Where the caged survivor stands, in the cage's frame.
    static constexpr engine::Vector3 kSurvivorPlace{0.0f, 0.0f, -2.5f};

    HeroType heroType = HeroType::AUTOMATIC;
    engine::Ref<SurvivorHuman> survivor;  // the caged survivor, made in Start
    engine::Ref<engine::Collider> survivorCollider;
    bool complete = false;  // opened; a cage pays once
    engine::AudioClip takeSound;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;  // puts the sleeping survivor in the cage
    void OnTriggerEnter(engine::Collider& other) override;

    // Frees the survivor into the squad; nothing once complete.
    void Open();
};
