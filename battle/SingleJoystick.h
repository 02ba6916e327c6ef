// SingleJoystick: the fixed on-screen joystick. The ring is the object's own image, pinned by its
// lower-right corner; the knob is its first child. A press or drag maps the ring to [-1, 1] on both
// axes (clipped to length 1) and publishes "Horizontal" and "Vertical"; releasing zeroes them. A
// thumb outside the ring drags the ring along unless joystickStaysInFixedPosition.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/EventSystems.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class SingleJoystick : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
public:
    // --- settings ---
    bool joystickStaysInFixedPosition = false;
    int joystickHandleDistance = 4;  // the knob travels ring size / this at full deflection

    // --- state ---
    engine::Ref<engine::Image> bgImage;            // the ring: the object's image
    engine::Ref<engine::Image> joystickKnobImage;  // the knob: the first child's image
    engine::Vector3 inputVector;                   // clipped to length 1
    engine::Vector3 unNormalizedInput;
    std::array<engine::Vector3, 4> fourCornersArray{};
    engine::Vector2 bgImageStartPosition;  // the ring's lower-right corner at start

    void Start() override;
    void OnDisable() override;
    void Fields(engine::FieldVisitor& v) override;

    // --- pointer events of the UI layer (screen pixels) ---
    void OnPointerDown(engine::PointerEventData& eventData) override { OnDrag(eventData); }
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // (input x, input y, 0).
    engine::Vector3 GetInputDirection() const { return {inputVector.x, inputVector.y, 0.0f}; }

private:
    void ClearInput();
};
