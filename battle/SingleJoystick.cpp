#include "battle/SingleJoystick.h"

#include "battle/JoystickF.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(SingleJoystick);

namespace {
constexpr int kLowerRight = 3;  // index of the lower-right corner in GetWorldCorners

void PublishAxes(float horizontal, float vertical) {
    engine::Input::SetAxis(engine::Input::kHorizontal, horizontal);
    engine::Input::SetAxis(engine::Input::kVertical, vertical);
}
}  // namespace

void SingleJoystick::Fields(engine::FieldVisitor& v) {
    v.Field("joystickStaysInFixedPosition", joystickStaysInFixedPosition);
    v.Field("joystickHandleDistance", joystickHandleDistance);
}

void SingleJoystick::Start() {
    PublishAxes(0, 0);
    bgImage = GetComponent<engine::Image>();
    if (transform().childCount() > 0)
        joystickKnobImage = transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    if (!bgImage) engine::Log::Error(JoystickF::kNoRingImage);
    if (!joystickKnobImage) engine::Log::Error(JoystickF::kNoKnobImage);
    if (!bgImage || !joystickKnobImage) return;

    engine::Transform& ring = bgImage->transform();
    if (ring.parent()) ring.SetSiblingIndex(ring.parent()->childCount() - 1);
    // Pin the ring by its lower-right corner, so the local point of a touch inside it runs from
    // (-width, 0) to (0, height).
    engine::RectTransform& ringRect = bgImage->rectTransform();
    fourCornersArray = ringRect.GetWorldCorners();
    const engine::Vector3 corner = fourCornersArray[kLowerRight];
    bgImageStartPosition = {corner.x, corner.y};
    ringRect.pivot = {1.0f, 0.0f};
    ringRect.SetPosition(corner);
}

void SingleJoystick::OnDisable() {
    ClearInput();
}

void SingleJoystick::OnDrag(engine::PointerEventData& eventData) {
    if (!bgImage || !joystickKnobImage) return;
    engine::RectTransform& ring = bgImage->rectTransform();
    engine::Vector2 p;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(ring, eventData.position, p))
        return;
    const engine::Vector2 size = ring.rect().size();
    if (size.x <= 0 || size.y <= 0) return;

    inputVector = {p.x / size.x * 2.0f + 1.0f, p.y / size.y * 2.0f - 1.0f, 0.0f};
    unNormalizedInput = inputVector;
    if (inputVector.magnitude() > 1.0f) inputVector = inputVector.normalized();

    const float reach = static_cast<float>(joystickHandleDistance > 0 ? joystickHandleDistance : 1);
    joystickKnobImage->rectTransform().SetAnchoredPosition(
        {inputVector.x * size.x / reach, inputVector.y * size.y / reach});

    if (!joystickStaysInFixedPosition && unNormalizedInput.magnitude() > inputVector.magnitude()) {
        engine::Vector3 at = ring.position();
        at.x = engine::Mathf::Clamp(at.x + eventData.delta.x, size.x,
                                    static_cast<float>(engine::Screen::width()));
        at.y = engine::Mathf::Clamp(at.y + eventData.delta.y, 0.0f,
                                    static_cast<float>(engine::Screen::height()) - size.y);
        ring.SetPosition(at);
    }
    PublishAxes(inputVector.x, inputVector.y);
}

void SingleJoystick::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    ClearInput();
}

void SingleJoystick::ClearInput() {
    inputVector = {};
    unNormalizedInput = {};
    if (engine::Image* knob = joystickKnobImage.get()) knob->rectTransform().SetAnchoredPosition({});
    PublishAxes(0, 0);
}
