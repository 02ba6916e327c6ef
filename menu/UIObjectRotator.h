// UIObjectRotator: turns its object about `direction` by `speed` degrees per second (glows, rays).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

class UIObjectRotator : public engine::Component {
public:
    float speed = 90;
    engine::Vector3 direction{0, 0, 1};

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;
};
