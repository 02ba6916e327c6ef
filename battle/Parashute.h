// Parashute: a survivor coming down by parachute, sent by the new-survivor booster. It is made
// above the squad centre, drifts towards it at `speed` while sinking, and on touching down lets go
// of its survivor, who joins the squad, and goes.
//
// While one is descending the match cannot end by the death of the last survivor, so it must
// always come down: it sinks at least kMinSinkSpeed whatever the squad does, touches down on the
// first ground below it (raised ground included), and lands where it is after kMaxDescent at the
// latest. `landed` is set from the touchdown on, so an empty or finished parachute never holds the
// match open.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine
class CameraTarget;
class SurvivorHuman;

class Parashute : public engine::Component {
public:
    static constexpr float kMinSinkSpeed = 2.0f;    // units per second downwards, at least
    static constexpr float kMaxDescent = 12.0f;     // game seconds from creation to landing, at most
    static constexpr float kTouchdown = 0.05f;      // this close above the ground counts as landed
    static constexpr float kDirectionGain = 10000;  // the way to the centre, scaled and clipped to 1

    engine::Ref<SurvivorHuman> survivor;
    engine::Ref<engine::Collider> survivorCollider;
    engine::Ref<engine::Rigidbody> survivorRigidbody;
    engine::Ref<engine::Rigidbody> rigid;  // own body; without one the parachute moves its transform
    engine::Ref<CameraTarget> cameraTarget;
    engine::Ref<engine::Transform> survivorPlace;  // where the survivor hangs; the parachute itself if unset
    float speed = 10;

    // Still coming down with a survivor: the one state that holds off game over.
    bool IsDescending() const { return !landed_; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;        // hangs a sleeping survivor of a drawn hero kind under survivorPlace
    void FixedUpdate() override;  // drifts and sinks; lands on touching down

    // Lets go of the survivor where the parachute is and destroys the parachute.
    void Land();

private:
    float HeightAboveGround() const;
    float age_ = 0;
    bool landed_ = false;
};
