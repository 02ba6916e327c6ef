/*
 * Fills in an unset rectTransform from the cell's own object when the component wakes.
 */
#include "engine/UIScrollCell.h"

#include "engine/GameObject.h"

namespace engine {

void UIScrollCell::Awake() {
    if (!rectTransform) rectTransform = RectTransformOf(gameObject());
}

void UIScrollCell::Fields(FieldVisitor& v) {
    v.Field("rectTransform", rectTransform);
}

}  // namespace engine
