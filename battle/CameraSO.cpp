/*
 * Start stores the upright reference value and launches the easing coroutine; Update replaces that
 * coroutine when the device turns. All calls share one routine name, so a single easing is in
 * charge of the camera.
 */
#include "battle/CameraSO.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Screen.h"

VEXLINGS_COMPONENT(CameraSO);

void CameraSO::Start() {
    // Must come before the coroutine starts, which derives its target from this value.
    if (engine::Camera* camera = engine::Camera::main()) defaultSize = camera->fieldOfView;
    prevOrientation = engine::Input::deviceOrientation();
    StartCoroutine(kSmoothing, ChangeFieldOfView());
}

void CameraSO::Update() {
    const engine::DeviceOrientation now = engine::Input::deviceOrientation();
    if (now == prevOrientation) return;
    StopCoroutine(kSmoothing);
    prevOrientation = now;
    StartCoroutine(kSmoothing, ChangeFieldOfView());
}

engine::Routine CameraSO::ChangeFieldOfView() {
    float target = 0;
    switch (engine::Input::deviceOrientation()) {
        case engine::DeviceOrientation::LandscapeLeft:
        case engine::DeviceOrientation::LandscapeRight:
            // A start value of 40 on a 2000 x 1000 screen gives a target of 80.
            target = defaultSize * static_cast<float>(engine::Screen::width()) /
                     static_cast<float>(engine::Screen::height());
            break;
        case engine::DeviceOrientation::Portrait:
        case engine::DeviceOrientation::PortraitUpsideDown:
            target = defaultSize;
            break;
        default:
            co_return;
    }
    while (true) {
        // Looked up again each frame, since the main camera can go away between frames.
        engine::Camera* camera = engine::Camera::main();
        if (!camera || std::trunc(camera->fieldOfView) == std::trunc(target)) co_return;
        camera->fieldOfView = engine::Mathf::Lerp(camera->fieldOfView, target, kEasing);
        co_await engine::NextFrame{};
    }
}
