// CameraSO: widens the main camera's field of view in landscape, so a turned phone shows as much of
// the battlefield across as it did upright. The target is the start field of view times the screen's
// width over height in landscape, the start value in portrait; the field of view eases towards it
// (a fifth of the way per frame) until their whole parts match. Lying flat or unknown orientations
// leave it alone.
#pragma once

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Routine.h"

class CameraSO : public engine::Component {
public:
    static constexpr std::string_view kSmoothing = "ChangeFieldOfView";
    static constexpr float kEasing = 0.2f;

    float defaultSize = 0;  // the main camera's field of view at start
    engine::DeviceOrientation prevOrientation = engine::DeviceOrientation::Unknown;

    void Start() override;
    void Update() override;  // restarts the smoothing when the orientation changes

private:
    engine::Routine ChangeFieldOfView();
};
