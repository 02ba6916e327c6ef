// Test: the squad's move point. Every frame it sits at the squad centre plus ten times the joystick
// vector ("Horizontal", "Vertical"); every survivor walks towards it. With the joystick released it
// coincides with the squad centre, so the squad gathers and stands. While the stick is held the
// squad keeps walking even when the point stands still: a squad held up for a moment (surrounded,
// against a wall) sees the point stop with it, and must set off again once the way is free.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class Test : public engine::Component {
public:
    // How far the point runs ahead of the squad centre at full joystick deflection, in world units.
    static constexpr float kLead = 10.0f;
    // A stick deflected less than this counts as released.
    static constexpr float kDeadZone = 0.05f;

    engine::Ref<engine::Transform> cameraTarget;  // the squad-centre marker

    void Start() override;  // finds the squad-centre marker when the scene did not set it
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // The player holds the stick: the point leads the squad centre.
    bool Steered() const { return steered_; }

private:
    bool steered_ = false;
};
