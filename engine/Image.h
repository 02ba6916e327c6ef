// Image: a sprite drawn in its rectangle, tinted by its colour. Filled images
// show the fraction fillAmount of the sprite (bars, cooldown rings).
#pragma once

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // In [0, 1]; the setter clamps.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

    // Sizes the rectangle to the sprite's pixel size (nothing without a sprite).
    void SetNativeSize();

    void Fields(FieldVisitor& v) override;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
