// JoystickF: the floating on-screen joystick. The ring shows up where the thumb touches; dragging
// moves the knob and publishes the virtual axes "Horizontal" and "Vertical" (each in [-1, 1], the
// vector clipped to length 1). A thumb that leaves the ring drags the ring along unless
// joystickStaysInFixedPosition. Releasing zeroes the axes.
//
// The object is the touch area (it needs a raycast target of its own, since the ring hides between
// touches). The ring and knob images come from the scene, or else the ring is the object's first child
// and the knob the ring's first child; with either missing the joystick logs it and stays inert.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/EventSystems.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"

class JoystickF : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IDragHandler,
                  public engine::IPointerUpHandler {
public:
    static constexpr const char* kNoRingImage = "There is no joystick image attached to this script.";
    static constexpr const char* kNoKnobImage = "There is no joystick handle image attached to this script.";

    // --- settings ---
    bool joystickStaysInFixedPosition = false;
    int joystickHandleDistance = 4;                // the knob travels ring size / this at full deflection
    engine::Ref<engine::Image> bgImage;            // the ring
    engine::Ref<engine::Image> joystickKnobImage;  // the knob

    // --- state ---
    engine::Vector3 inputVector;        // clipped to length 1
    engine::Vector3 unNormalizedInput;  // as the thumb gives it
    std::array<engine::Vector3, 4> fourCornersArray{};
    engine::Vector2 bgImageStartPosition;
    int touchCounter = 0;
    engine::Ref<engine::RectTransform> rect;  // own rectangle: the touch area

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(engine::FieldVisitor& v) override;

    // --- pointer events of the UI layer (screen pixels) ---
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // (input x, input y, 0).
    engine::Vector3 GetInputDirection() const { return {inputVector.x, inputVector.y, 0.0f}; }

private:
    bool Ready() const { return bgImage && joystickKnobImage; }
    void SetRingShown(bool shown);
    void CentreKnob();
    void ClearInput();
};

// Shared by both joysticks (who: their pointer handlers).
// Publishes the thumb's deflection on the "Horizontal" and "Vertical" axes.
void PublishJoystickAxes(float horizontal, float vertical);
// One drag step once the thumb's deflection is known, in ring sizes: clips it to the unit circle,
// places the knob, lets a floating ring follow a thumb that left it (kept on screen), publishes the
// axes, and returns the clipped deflection.
engine::Vector3 ApplyJoystickDrag(engine::RectTransform& ring, engine::RectTransform& knob,
                                  engine::Vector2 ringSize, engine::Vector3 deflection, int handleDistance,
                                  bool ringStaysFixed, engine::Vector2 dragDelta);
