// UIColorAlphaChanger: an image that blinks: after `loopDelay`, `changesCount` times its alpha rises
// to 1 and falls to 0 at `speed` per second, `timeBetweenColorChange` apart; then it waits and starts
// over. The colour channels stay the image's own.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Image.h"

class UIColorAlphaChanger : public engine::Component {
public:
    engine::Ref<engine::Image> image;
    float loopDelay = 1, speed = 1, timeBetweenColorChange = 0.2f;
    int changesCount = 2;
    engine::Color currentColor, startColor;

    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Routine Blink();
};
