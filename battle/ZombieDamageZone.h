// ZombieDamageZone: a trigger volume (mounted on the car) that kills every ordinary zombie entering
// it, whatever its health. Bosses carry another tag and pass unharmed.
#pragma once

#include "engine/Component.h"

class ZombieDamageZone : public engine::Component {
public:
    // Damage beyond a zombie's full health, so the blow always kills.
    static constexpr float kOverkill = 10.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};
