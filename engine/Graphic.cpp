/*
 * Gives drawn widgets their rectangle, their canvas and the pointer hit test. The test runs from
 * the widget's own flags and rectangle, through the masks above it, to the canvas groups, and
 * stops at the first refusal.
 */
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"

namespace engine {

RectTransform& Graphic::rectTransform() {
    return EnsureRectTransform(gameObject());
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

bool Graphic::IsRaycastHit(Vector2 screenPoint) {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    if (!RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint)) return false;
    // Starts at the parent, so a mask on the graphic's own object does not clip it. Disabled masks
    // and masks without a RectTransform are passed over.
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        GameObject& above = t->gameObject();
        if (auto* mask = above.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            if (auto* maskRect = RectTransformOf(above);
                maskRect && !RectTransformUtility::RectangleContainsScreenPoint(*maskRect, screenPoint))
                return false;
        }
    }
    return CanvasGroup::BlocksRaycasts(gameObject());
}

void Graphic::Awake() {
    EnsureRectTransform(gameObject());
}

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
