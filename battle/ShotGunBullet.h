// ShotGunBullet: one shotgun shot. Its children are inactive straight-bullet pellets; at the first
// tick it fans them out evenly across ±spread about the vertical axis, each jittered by up to
// kJitter degrees, gives each the shot's damage and lets them fly. The shot object (pellets included)
// goes after `lifetime` seconds.
//
// With n pellets the step is 2 × spread / n and the first angle −step × ⌊n / 2⌋: five pellets at 25°
// leave at −20, −10, 0, 10, 20; four at −25, −12.5, 0, 12.5.
#pragma once

#include <vector>

#include "engine/Component.h"

class BaseBullet;

class ShotGunBullet : public engine::Component {
public:
    static constexpr float kJitter = 3.0f;  // degrees of random turn per pellet, either way

    // --- settings (template) ---
    float damage = 25;   // per pellet; set by the shooter right after instantiation
    float spread = 25;   // degrees either side of the shot's own heading
    float lifetime = 3;  // seconds until the shot and its pellets are removed

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;  // fans out and releases the pellets

    // The heading offset of pellet `index` of `count` before its jitter, in degrees.
    static float PelletAngle(int index, int count, float spread);

private:
    std::vector<BaseBullet*> Pellets() const;
};
