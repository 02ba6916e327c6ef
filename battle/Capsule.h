// Capsule: the bomb an air strike marker (DropPlace) calls down. It falls onto its marker, which
// blows it up on impact. One that misses (its marker moved on or went, or it fell through
// something) is gone after kLife seconds, or as soon as it is below the map.
#pragma once

#include "engine/Component.h"

class Capsule : public engine::Component {
public:
    static constexpr float kLife = 6.0f;        // seconds from release to self-destruction at the latest
    static constexpr float kLostBelow = -5.0f;  // a capsule this far below the ground has missed

    void Start() override;        // the bounded life starts
    void FixedUpdate() override;  // gone once below the map
};
