// Selectable: the base of widgets the player operates (Button, Slider). A
// non-interactable one still takes the pointer (its graphic stays a raycast
// target, so nothing below it is hit) but ignores it.
#pragma once

#include "engine/Component.h"
#include "engine/EventSystems.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    // The graphic that shows the widget's state; when unset, the first Graphic on the object.
    Ref<Graphic> targetGraphic;

    // Interactable here and in every CanvasGroup above, and active and enabled.
    bool IsInteractable() const;
    // Held down by a pointer that has not been released or dragged away.
    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;
    void Start() override;
    void Fields(FieldVisitor& v) override;

private:
    bool pressed_ = false;
};

}  // namespace engine
