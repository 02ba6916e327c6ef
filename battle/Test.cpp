/*
 * Places the squad's move point each frame from the stick and the squad-centre marker, which is
 * looked up once at start if unset.
 */
#include "battle/Test.h"

#include "battle/CameraTarget.h"
#include "engine/Input.h"
#include "engine/Object.h"

VEXLINGS_COMPONENT(Test);

void Test::Fields(engine::FieldVisitor& v) {
    v.Field("cameraTarget", cameraTarget);
}

void Test::Start() {
    if (cameraTarget) return;
    if (CameraTarget* found = engine::FindObjectOfType<CameraTarget>()) cameraTarget = &found->transform();
}

void Test::Update() {
    const engine::Transform* centre = cameraTarget.get();
    const engine::Vector3 stick{engine::Input::GetAxis(engine::Input::kHorizontal), 0.0f,
                                engine::Input::GetAxis(engine::Input::kVertical)};
    // The dead zone decides only steered_: a deflection of 0.04 still shifts the point by 0.4
    // units.
    steered_ = centre && stick.magnitude() > kDeadZone;
    if (!centre) return;
    transform().SetPosition(centre->position() + stick * kLead);
}
