/*
 * Makes sure that an object with this mask has a RectTransform once it wakes.
 */
#include "engine/RectMask2D.h"

#include "engine/RectTransform.h"

namespace engine {

VEXLINGS_COMPONENT(RectMask2D);

void RectMask2D::Awake() {
    EnsureRectTransform(gameObject());
}

}  // namespace engine
