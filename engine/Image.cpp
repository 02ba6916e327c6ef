#include "engine/Image.h"

#include "engine/RectTransform.h"

namespace engine {

VEXLINGS_COMPONENT(Image);

void Image::SetNativeSize() {
    if (sprite.empty()) return;
    rectTransform().SetSizeDelta(sprite.size);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("sprite", sprite);
    // "type" names the component class in content, so the image type goes by another key.
    v.Field("imageType", type);
    v.Field("fillMethod", fillMethod);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    v.Field("preserveAspect", preserveAspect);
    v.Field("fillAmount", fillAmount_);
    if (v.loading()) fillAmount_ = Mathf::Clamp01(fillAmount_);
}

}  // namespace engine
