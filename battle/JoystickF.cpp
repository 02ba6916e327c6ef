/*
 * Pointer events become a deflection vector measured in ring sizes, which then drives the knob and
 * the two virtual axes. OnPointerDown places the ring and passes the same event on to OnDrag, so a
 * press and a move share one path that ends in ApplyJoystickDrag. Release, enabling and disabling
 * all go through ClearInput to bring everything back to zero. Start has to find the object's own
 * rectangle before a press has any effect.
 */
#include "battle/JoystickF.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransformUtility.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(JoystickF);

void PublishJoystickAxes(float horizontal, float vertical) {
    engine::Input::SetAxis(engine::Input::kHorizontal, horizontal);
    engine::Input::SetAxis(engine::Input::kVertical, vertical);
}

engine::Vector3 ApplyJoystickDrag(engine::RectTransform& ring, engine::RectTransform& knob,
                                  engine::Vector2 ringSize, engine::Vector3 deflection, int handleDistance,
                                  bool ringStaysFixed, engine::Vector2 dragDelta) {
    // Only the length is limited and the direction is kept: (1.5, 2.0) has length 2.5 and becomes
    // (0.6, 0.8), while (0.3, 0.4) passes unchanged.
    const engine::Vector3 clipped = deflection.magnitude() > 1.0f ? deflection.normalized() : deflection;
    // A distance of zero or less counts as 1, which keeps the divisions below defined. With a ring
    // 200 wide and a distance of 4, full deflection to the right puts the knob at x = 50.
    const float reach = static_cast<float>(handleDistance > 0 ? handleDistance : 1);
    knob.SetAnchoredPosition({clipped.x * ringSize.x / reach, clipped.y * ringSize.y / reach});

    // The thumb is outside the ring: the ring follows it.
    if (!ringStaysFixed && deflection.magnitude() > clipped.magnitude()) {
        engine::Vector3 at = ring.position();
        // The ring moves by as much as the pointer did since its last event, within fixed limits.
        // For a ring 200 wide on a screen 1920 wide, x stays between 200 and 1920.
        at.x =
            engine::Mathf::Clamp(at.x + dragDelta.x, ringSize.x, static_cast<float>(engine::Screen::width()));
        at.y = engine::Mathf::Clamp(at.y + dragDelta.y, 0.0f,
                                    static_cast<float>(engine::Screen::height()) - ringSize.y);
        ring.SetPosition(at);
    }
    // The clipped vector is published, so neither axis leaves [-1, 1] however far the thumb
    // strays.
    PublishJoystickAxes(clipped.x, clipped.y);
    return clipped;
}

void JoystickF::Fields(engine::FieldVisitor& v) {
    v.Field("joystickStaysInFixedPosition", joystickStaysInFixedPosition);
    v.Field("joystickHandleDistance", joystickHandleDistance);
    v.Field("bgImage", bgImage);
    v.Field("joystickKnobImage", joystickKnobImage);
}

void JoystickF::Start() {
    PublishJoystickAxes(0, 0);
    rect = &engine::EnsureRectTransform(gameObject());
    // The object itself is the touch area; unless the scene says otherwise the ring is its first child
    // and the knob the ring's first child.
    if (!bgImage && transform().childCount() > 0)
        bgImage = transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    if (!joystickKnobImage && bgImage && bgImage->transform().childCount() > 0)
        joystickKnobImage = bgImage->transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    if (!bgImage) engine::Log::Error(kNoRingImage);
    if (!joystickKnobImage) engine::Log::Error(kNoKnobImage);
    // Without both images the set-up ends here. The press and drag handlers make the same test, so
    // they do nothing either.
    if (!Ready()) return;
    engine::Transform& ring = bgImage->transform();
    if (ring.parent()) ring.SetSiblingIndex(ring.parent()->childCount() - 1);
    bgImageStartPosition = bgImage->rectTransform().anchoredPosition();
    // The images may only be known now: hide them as OnEnable would have.
    SetRingShown(false);
    CentreKnob();
}

void JoystickF::OnEnable() {
    SetRingShown(false);
    ClearInput();
    touchCounter = 0;
}

void JoystickF::OnDisable() {
    SetRingShown(false);
    ClearInput();
    touchCounter = 0;
    engine::PointerEventData released;
    OnPointerUp(released);
}

void JoystickF::OnPointerDown(engine::PointerEventData& eventData) {
    // The rectangle is set in Start, so a press that comes earlier is ignored.
    if (!Ready() || !rect) return;
    ++touchCounter;
    SetRingShown(true);
    CentreKnob();
    engine::RectTransform& ring = bgImage->rectTransform();
    // The raw screen position is the fallback. It stays in force only if the conversion below
    // fails; otherwise the converted point replaces it.
    ring.SetPosition({eventData.position.x, eventData.position.y, 0.0f});
    engine::Vector2 local;
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, eventData.position, local))
        ring.SetPosition(rect->transform().TransformPoint({local.x, local.y, 0.0f}));
    // The press counts as the first drag step, so input is worked out without waiting for the
    // thumb to move. The ring must already be in place, since OnDrag measures from it.
    OnDrag(eventData);
}

void JoystickF::OnDrag(engine::PointerEventData& eventData) {
    if (!Ready()) return;
    engine::RectTransform& ring = bgImage->rectTransform();
    engine::Vector2 p;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(ring, eventData.position, p))
        return;
    const engine::Vector2 size = ring.rect().size();
    // A ring without area would make the division below meaningless; the input then keeps its last
    // value.
    if (size.x <= 0 || size.y <= 0) return;

    // The offset is divided by the whole ring size, not by half of it: 100 units to the right on a
    // ring 200 wide gives 0.5, and full deflection takes 200.
    unNormalizedInput = {p.x / size.x, p.y / size.y, 0.0f};
    inputVector = ApplyJoystickDrag(ring, joystickKnobImage->rectTransform(), size, unNormalizedInput,
                                    joystickHandleDistance, joystickStaysInFixedPosition, eventData.delta);
}

void JoystickF::OnPointerUp(engine::PointerEventData& /*eventData*/) {
    --touchCounter;
    SetRingShown(false);
    ClearInput();
}

void JoystickF::SetRingShown(bool shown) {
    // Each image is tested by itself, so this can be called before Start has found them. Only the
    // images are switched, and their objects stay active.
    if (engine::Image* ring = bgImage.get()) ring->SetEnabled(shown);
    if (engine::Image* knob = joystickKnobImage.get()) knob->SetEnabled(shown);
}

void JoystickF::CentreKnob() {
    if (engine::Image* knob = joystickKnobImage.get()) knob->rectTransform().SetAnchoredPosition({});
}

// The axes live in the engine's input, outside this object, so clearing the two vectors alone
// would leave the last deflection published.
void JoystickF::ClearInput() {
    inputVector = {};
    unNormalizedInput = {};
    CentreKnob();
    PublishJoystickAxes(0, 0);
}
