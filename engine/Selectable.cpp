/*
 * Tracks whether a widget is held down. A press counts only if the widget is interactable at that
 * moment; release or disabling ends it, while clearing `interactable` during a press leaves the
 * pressed state as it is.
 */
#include "engine/Selectable.h"

#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    pressed_ = IsInteractable();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
}

void Selectable::Start() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
}

}  // namespace engine
