/*
 * Points the player to the nearest target, recomputed on each physics tick. FixedUpdate lets
 * CollectTargets refill the targets, sorts them by distance from the squad centre, decides whether
 * the pointer may show, then moves the image and turns the arrow. The visible state is kept in
 * shown_ between ticks, so the opening animation and the delayed distance text start only on the
 * change from hidden to shown. The placement maths sits in a static function that depends on its
 * arguments alone.
 */
#include "battle/BasePointer.h"

#include <algorithm>
#include <cmath>

#include "battle/CameraTarget.h"
#include "data/StaticConstants.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

void BasePointer::Fields(engine::FieldVisitor& v) {
    v.Field("arrow", arrow);
    v.Field("CanvasRect", CanvasRect);
    v.Field("distanceText", distanceText);
    v.Field("showDistance", showDistance);
    v.Field("showPointerAnim", showPointerAnim);
    v.Field("pointerImage", pointerImage);
    v.Field("borderSpace", borderSpace);
}

void BasePointer::Awake() {
    FindCameraTarget();
    // A border set in the scene wins. Otherwise half the larger side is used: an 80 by 120 image
    // gives 60.
    if (borderSpace <= 0 && pointerImage) {
        const engine::Vector2 size = pointerImage->rect().size();
        borderSpace = std::max(size.x, size.y) / 2;
    }
}

void BasePointer::FindCameraTarget() {
    if (CameraTarget* target = engine::FindObjectOfType<CameraTarget>(true))
        cameraTarget = &target->transform();
}

std::string BasePointer::DistanceLabel(float distance) {
    // The cast drops the fraction instead of rounding, so 7.9 reads "7m".
    return std::to_string(static_cast<int>(distance)) + "m";
}

engine::Vector2 BasePointer::PlaceOnCanvas(engine::Vector3 viewport, engine::Vector2 canvas, bool behind,
                                           float border, float bottom, bool& onScreen) {
    // Viewport coordinates run from 0 to 1, while the result is an offset from the canvas centre:
    // x 0.75 on a canvas 800 wide gives 200.
    engine::Vector2 p{(viewport.x - 0.5f) * canvas.x, (viewport.y - 0.5f) * canvas.y};
    // Both axes flip, so (100, 300) becomes (-100, -300). This comes before the limits because the
    // sign of y decides whether the bottom margin applies.
    if (behind && p.y > 0) p = p * -1.0f;
    // The floor of 1 keeps the limits positive when the margins exceed half the canvas; both are
    // divided by below.
    const float hx = std::max(canvas.x / 2 - border, 1.0f);
    const float hy = std::max(canvas.y / 2 - border - (p.y < 0 ? bottom : 0.0f), 1.0f);
    onScreen = std::fabs(p.x) <= hx && std::fabs(p.y) <= hy;
    if (onScreen) return p;
    // The axis that overshoots more sets the scale, so the point lands on the border without
    // changing direction. With limits 350 and 250, (700, 100) has ratios 2 and 0.4, is scaled by
    // 0.5 and ends at (350, 50).
    const float scale = std::fabs(p.x / hx) > std::fabs(p.y / hy) ? hx / std::fabs(p.x) : hy / std::fabs(p.y);
    return p * scale;
}

void BasePointer::SetShown(bool shown) {
    shown_ = shown;
    if (pointerImage) pointerImage->gameObject().SetActive(shown);
    // Hiding takes the text away at once, but showing leaves it to ShowDistance, which follows
    // after a delay.
    if (!shown && distanceText) distanceText->gameObject().SetActive(false);
}

void BasePointer::ShowDistance() {
    if (distanceText) distanceText->gameObject().SetActive(true);
}

void BasePointer::FixedUpdate() {
    CollectTargets();
    // The HUD may wake before the squad's marker exists: it is looked for until found.
    if (!cameraTarget) FindCameraTarget();
    if (targets.empty() || !cameraTarget) {
        SetShown(false);
        return;
    }
    const engine::Vector3 centre = cameraTarget->position();
    // Targets at equal distance keep their relative order.
    std::stable_sort(targets.begin(), targets.end(), [&](engine::Vector3 a, engine::Vector3 b) {
        return engine::Vector3::Distance(a, centre) < engine::Vector3::Distance(b, centre);
    });
    const engine::Vector3 nearest = targets.front();
    const float distance = engine::Vector3::Distance(nearest, centre);
    if (distance > showDistance) {
        SetShown(false);
        return;
    }
    // The tutorial condition is tested only while the pointer is hidden. A refusal leaves shown_
    // false, so the next tick tests it again.
    if (!shown_) {
        const GameManager* game = GameManager::instance;
        if (!engine::PlayerPrefs::HasKey(StaticConstants::AbilityTutorialCompleted) &&
            !(game && game->isTutorialNow))
            return;
        SetShown(true);
        if (engine::Animator* anim = showPointerAnim.get()) anim->Play("Show");
        Invoke(kShowDistance, &BasePointer::ShowDistance, kShowDistanceDelay);
    }

    const engine::Camera* camera = engine::Camera::main();
    if (!camera || !CanvasRect || !pointerImage) return;
    const engine::Vector2 canvas = CanvasRect->rect().size();
    bool onScreen = false;
    const engine::Vector2 p = PlaceOnCanvas(camera->WorldToViewportPoint(nearest), canvas,
                                            nearest.z < centre.z, borderSpace, bottomOffset, onScreen);
    if (onScreen) {
        if (arrow) arrow->gameObject().SetActive(false);
    } else if (showArrow) {
        if (engine::Transform* a = arrow.get()) {
            a->gameObject().SetActive(true);
            const engine::Vector3 flat{p.x, p.y, 0};
            // Angle has no sign, so the angle to the up axis tells the lower half apart: (0, -100)
            // is 90 degrees from right and 180 from up, which gives -90.
            float angle = engine::Vector3::Angle(flat, engine::Vector3::right());
            if (engine::Vector3::Angle(flat, engine::Vector3::up()) > 90.0f) angle = -angle;
            a->SetLocalEulerAngles({0, 0, angle});
        }
        if (distanceText) distanceText->text = DistanceLabel(distance);
    } else if (arrow) {
        arrow->gameObject().SetActive(false);
    }
    pointerImage->SetAnchoredPosition(p);
}
