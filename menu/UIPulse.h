// UIPulse: a widget that pulses while it is enabled: after `loopDelay`, `pulseCount` times it grows
// to `maxScale` and back to 1 at `speed` per second, `timeBetweenPulse` apart; then it waits and
// starts over. Real time: menus pulse in a pause too.
#pragma once

#include "engine/Component.h"

class UIPulse : public engine::Component {
public:
    float loopDelay = 1, maxScale = 1.1f, speed = 1, timeBetweenPulse = 0.2f;
    int pulseCount = 2;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Routine Pulse();
};
