/*
 * Turns touches on the ring into a stick vector. Start finds the two images and re-pins the ring,
 * which fixes the local coordinates that OnDrag relies on. OnDrag scales the touch point and lets
 * ApplyJoystickDrag produce inputVector, while release and disabling both end in ClearInput.
 */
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
}  // namespace

void SingleJoystick::Fields(engine::FieldVisitor& v) {
    v.Field("joystickStaysInFixedPosition", joystickStaysInFixedPosition);
    v.Field("joystickHandleDistance", joystickHandleDistance);
}

void SingleJoystick::Start() {
    PublishJoystickAxes(0, 0);
    bgImage = GetComponent<engine::Image>();
    if (transform().childCount() > 0)
        joystickKnobImage = transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    if (!bgImage) engine::Log::Error(JoystickF::kNoRingImage);
    if (!joystickKnobImage) engine::Log::Error(JoystickF::kNoKnobImage);
    // With either image missing the ring stays untouched, and OnDrag makes the same check, so
    // drags are ignored.
    if (!bgImage || !joystickKnobImage) return;

    engine::Transform& ring = bgImage->transform();
    if (ring.parent()) ring.SetSiblingIndex(ring.parent()->childCount() - 1);
    // Pin the ring by its lower-right corner, so the local point of a touch inside it runs from
    // (-width, 0) to (0, height).
    engine::RectTransform& ringRect = bgImage->rectTransform();
    // Read before the pivot changes: the pivot then moves to this corner and is placed on it, so
    // the ring stays where it was laid out.
    fourCornersArray = ringRect.GetWorldCorners();
    const engine::Vector3 corner = fourCornersArray[kLowerRight];
    bgImageStartPosition = {corner.x, corner.y};
    ringRect.SetPivot({1.0f, 0.0f});
    ringRect.SetPosition(corner);
}

void SingleJoystick::OnDisable() {
    // Disabled in mid-drag, the stick would otherwise leave its last deflection on the axes.
    ClearInput();
}

void SingleJoystick::OnDrag(engine::PointerEventData& eventData) {
    if (!bgImage || !joystickKnobImage) return;
    engine::RectTransform& ring = bgImage->rectTransform();
    engine::Vector2 p;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(ring, eventData.position, p))
        return;
    const engine::Vector2 size = ring.rect().size();
    // An empty rectangle would make the divisions below divide by zero.
    if (size.x <= 0 || size.y <= 0) return;

    // For a 200 by 200 ring, its centre (-100, 100) gives (0, 0) and the point (-50, 150) gives
    // (0.5, 0.5). Touches outside the ring exceed 1 here.
    unNormalizedInput = {p.x / size.x * 2.0f + 1.0f, p.y / size.y * 2.0f - 1.0f, 0.0f};
    inputVector = ApplyJoystickDrag(ring, joystickKnobImage->rectTransform(), size, unNormalizedInput,
                                    joystickHandleDistance, joystickStaysInFixedPosition, eventData.delta);
}

void SingleJoystick::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    ClearInput();
}

void SingleJoystick::ClearInput() {
    inputVector = {};
    unNormalizedInput = {};
    if (engine::Image* knob = joystickKnobImage.get()) knob->rectTransform().SetAnchoredPosition({});
    PublishJoystickAxes(0, 0);
}
