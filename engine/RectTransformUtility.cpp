/*
 * Carries a screen point into a UI rectangle: PlanePoint() finds the depth of the rectangle's
 * plane under the point, and the Transform takes that world point into local space. The Transforms
 * must be current, so each entry point lays the rectangle out first, except the one for trees
 * already laid out.
 */
#include "engine/RectTransformUtility.h"

#include <cmath>

#include "engine/RectTransform.h"

namespace engine::RectTransformUtility {

namespace {
bool PlanePoint(const Transform& t, Vector2 screenPoint, Vector3& worldPoint) {
    Vector3 origin = t.position();
    Vector3 normal = t.rotation() * Vector3::forward();
    // An edge-on plane has no single depth under the point, and the division below would blow up.
    if (std::fabs(normal.z) < 1e-6f) return false;
    // On the plane: dot(p - origin, normal) = 0 with p = (screen.x, screen.y, z).
    float dz = -(normal.x * (screenPoint.x - origin.x) + normal.y * (screenPoint.y - origin.y)) / normal.z;
    // With normal (0, 0.6, 0.8) and a point 40 above the origin, dz is -30.
    worldPoint = {screenPoint.x, screenPoint.y, origin.z + dz};
    return true;
}
}  // namespace

bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint) {
    rect.Layout();
    return PlanePoint(rect.transform(), screenPoint, worldPoint);
}

bool ScreenPointToLocalPointInLaidOutRectangle(const RectTransform& rect, Vector2 screenPoint,
                                               Vector2& localPoint) {
    Vector3 world;
    if (!PlanePoint(rect.transform(), screenPoint, world)) return false;
    Vector3 local = rect.transform().InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint) {
    rect.Layout();
    return ScreenPointToLocalPointInLaidOutRectangle(rect, screenPoint, localPoint);
}

bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.rect().Contains(local);
}

}  // namespace engine::RectTransformUtility
