// Graphic: the base of drawn widgets (Image, Text). It has a colour and may be
// a raycast target: pointer events find the topmost target under the pointer,
// whatever its alpha, inside every RectMask2D above it and unless a
// CanvasGroup above it stops raycasts.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform& rectTransform();
    // The nearest canvas above (or on) the object; nullptr outside any canvas.
    Canvas* canvas() const;
    // True when this graphic takes the pointer at `screenPoint` (it must also be active and enabled).
    bool IsRaycastHit(Vector2 screenPoint);

    void Awake() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
