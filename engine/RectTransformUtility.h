// Conversions between screen pixels and UI rectangles for screen-space
// canvases: the pointer's ray runs along +z through the screen point and meets
// the rectangle's plane (so scaled and rotated elements convert exactly).
#pragma once

#include "engine/Math.h"

namespace engine {

class RectTransform;

namespace RectTransformUtility {
// The point of the rectangle's plane under `screenPoint`, in the rectangle's local space (pivot at the
// origin). False, leaving `localPoint` alone, when the plane is edge-on to the screen.
bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
// The same point in world space.
bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint);
// Whether the screen point falls inside the rectangle (edges included).
bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint);
// ScreenPointToLocalPointInRectangle without bringing the layout up to date first (for walks over a
// tree that was just laid out).
bool ScreenPointToLocalPointInLaidOutRectangle(const RectTransform& rect, Vector2 screenPoint,
                                               Vector2& localPoint);
}  // namespace RectTransformUtility

}  // namespace engine
