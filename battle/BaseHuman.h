// Common base of every fighter. So far only the health the zombie table writes
// onto templates and the plain damage intake; the health bar, effects and body
// turning build on this class.
#pragma once

#include "engine/Component.h"

class BaseHuman : public engine::Component {
public:
    float countHealth = 100;     // current health
    float maxCountHealth = 100;  // copied from countHealth when the object is created

    void Awake() override;  // maxCountHealth = countHealth
    void Fields(engine::FieldVisitor& v) override;

    // Subtracts `damage` (negative heals, no clamping) and returns the health left; the dead take nothing.
    virtual float TakeDamage(float damage);
};
