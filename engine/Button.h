// Button: calls its click listeners when a pointer presses and releases over
// it, and only while it is interactable.
#pragma once

#include "engine/Selectable.h"
#include "engine/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks it from code, with the same interactable check as a pointer.
    void Press();
};

}  // namespace engine
