/*
 * Sizes a raw image's rectangle to its texture, and passes field visits on to the Graphic base
 * unchanged.
 */
#include "engine/RawImage.h"

#include "engine/RectTransform.h"

namespace engine {

VEXLINGS_COMPONENT(RawImage);

void RawImage::SetNativeSize() {
    if (!texture) return;
    rectTransform().SetSizeDelta({static_cast<float>(texture->width), static_cast<float>(texture->height)});
}

void RawImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
}

}  // namespace engine
