// CameraRig: the camera's carrier in the main scene. It keeps a fixed offset from the squad-centre
// marker and eases towards it, so the view glides after the squad instead of jumping with it. The
// loading screen waits until the rig stands still between physics ticks before it fades out.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class CameraRig : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // the squad-centre marker
    engine::Vector3 offset{0, 18, -12};     // from the marker to the rig, world units
    float followSharpness = 6.0f;           // per second: higher follows more tightly
    float snapDistance = 0.001f;            // closer than this the rig stops on its spot

    void Start() override;       // starts on its spot, finding the marker when the scene set none
    void LateUpdate() override;  // after the squad centre has moved this frame
    void Fields(engine::FieldVisitor& v) override;
};
