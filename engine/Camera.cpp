/*
 * Maps points between the world, the viewport and the screen, and keeps the enabled cameras listed
 * in a system of the current World. The screen-point methods convert to or from viewport points
 * and leave the geometry to the viewport methods. Those go between camera space and world space by
 * the transform's position and rotation, with separate branches for orthographic and perspective
 * views.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace engine {

VEXLINGS_COMPONENT(Camera);

namespace {
// Only OnEnable asks for creation; disabling and lookups must cope with nullptr, which also stands
// for no current World.
CameraRegistry* Registry(bool create) {
    World* w = World::current();
    if (!w) return nullptr;
    return create ? &w->GetOrAddSystem<CameraRegistry>() : w->GetSystem<CameraRegistry>();
}
}  // namespace

void Camera::Fields(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
}

void Camera::OnEnable() {
    if (CameraRegistry* r = Registry(true)) r->cameras.push_back(this);
}

void Camera::OnDisable() {
    if (CameraRegistry* r = Registry(false)) std::erase(r->cameras, this);
}

Camera* Camera::main() {
    CameraRegistry* r = Registry(false);
    if (!r) return nullptr;
    Camera* best = nullptr;
    // The list is in order of enabling, so the lowest id decides; a camera turned off and on again
    // keeps its precedence.
    for (Camera* c : r->cameras)
        if (c->gameObject().CompareTag("MainCamera") && (!best || c->id() < best->id())) best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    CameraRegistry* r = Registry(false);
    if (!r) return {};
    std::vector<Camera*> out = r->cameras;
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->id() < b->id(); });
    return out;
}

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(Screen::height(), 1));
}

void Camera::SetAspect(float a) {
    aspect_ = a > 0.0f ? a : 0.0f;
}
void Camera::ResetAspect() {
    aspect_ = 0.0f;
}
int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}

Vector3 Camera::ViewDirection(float vx, float vy) const {
    // The clamp keeps the half angle below 90 degrees, where the tangent grows without limit. With
    // a field of view of 90 and an aspect of 2, viewport point (1, 0.5) gives (2, 0, 1).
    float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    return {(2.0f * vx - 1.0f) * tanHalf * aspect(), (2.0f * vy - 1.0f) * tanHalf, 1.0f};
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    const Transform& t = transform();
    Quaternion rot = t.rotation();
    if (orthographic) {
        Vector3 local{(2.0f * v.x - 1.0f) * orthographicSize * aspect(),
                      (2.0f * v.y - 1.0f) * orthographicSize, nearClipPlane};
        return Ray(t.position() + rot * local, rot * Vector3::forward());
    }
    Vector3 dir = ViewDirection(v.x, v.y);
    // Because dir has z = 1, scaling it by nearClipPlane puts the ray's origin on the near plane.
    return Ray(t.position() + rot * (dir * nearClipPlane), rot * dir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    Vector3 p = Quaternion::Inverse(t.rotation()) * (world - t.position());
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-6f);
        return {p.x / (h * aspect()) * 0.5f + 0.5f, p.y / h * 0.5f + 0.5f, p.z};
    }
    float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    // Points level with the lens have no image; keep them finite on the far side of the screen.
    float depth = std::fabs(p.z) < 1e-6f ? 1e-6f : p.z;
    // The z returned is the real p.z, not the substituted depth, so a negative value tells the
    // caller the point is behind the camera, where x and y come out mirrored.
    return {p.x / (depth * tanHalf * aspect()) * 0.5f + 0.5f, p.y / (depth * tanHalf) * 0.5f + 0.5f, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const Transform& t = transform();
    if (orthographic) {
        Vector3 local{(2.0f * v.x - 1.0f) * orthographicSize * aspect(),
                      (2.0f * v.y - 1.0f) * orthographicSize, v.z};
        return t.position() + t.rotation() * local;
    }
    // v.z is depth along the forward axis, not distance along the slanted ray; at 0 every viewport
    // point gives the camera's own position.
    return t.position() + t.rotation() * (ViewDirection(v.x, v.y) * v.z);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    // The floor of 1 avoids dividing by zero when the screen has no size.
    return {s.x / static_cast<float>(std::max(pixelWidth(), 1)),
            s.y / static_cast<float>(std::max(pixelHeight(), 1)), s.z};
}

}  // namespace engine
