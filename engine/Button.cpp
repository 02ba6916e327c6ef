/*
 * Sends pointer clicks and presses from code through one interactable check to onClick.
 */
#include "engine/Button.h"

namespace engine {

VEXLINGS_COMPONENT(Button);

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
