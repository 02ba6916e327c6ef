// Camera: where the game is seen from, and the mapping between the world and
// the screen. The camera looks along its transform's forward axis; viewport
// points run from (0, 0) at the lower left to (1, 1) at the upper right,
// screen points in pixels of Screen::width() x Screen::height() from the lower
// left, and the z of both is the distance in front of the camera.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/System.h"

namespace engine {

class Camera : public Component {
public:
    // --- settings ---
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height, world units

    // The enabled camera tagged "MainCamera" made first, or nullptr.
    static Camera* main();
    // Enabled cameras, in creation order.
    static std::vector<Camera*> allCameras();

    // Width over height: the screen's unless set.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect();
    int pixelWidth() const;
    int pixelHeight() const;

    // --- mapping ---
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera-space direction through a viewport point, with z = 1.
    Vector3 ViewDirection(float vx, float vy) const;
    float aspect_ = 0.0f;  // 0: follow the screen
};

// The cameras of a World; holds no other state.
class CameraRegistry : public System {
public:
    std::vector<Camera*> cameras;  // in order of enabling
};

}  // namespace engine
