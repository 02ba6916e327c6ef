// How shooters (survivors and the car's turret) find a zombie in sight. A sight ray runs from the
// shooter's eye towards a point, horizontally apart from a fixed rise per unit of the whole ray
// (survivors aim with a rise of 1, the turret with 0), over `length` units against the shooter's mask;
// it sees a zombie when the first thing it hits is tagged "Zombie" or "ZombieBoss".
#pragma once

#include "engine/Math.h"

namespace engine {
class Transform;
}

struct SightRay {
    engine::Vector3 eye;  // where rays start
    float rise = 0;       // vertical component of the ray's direction
    float length = 10;    // reach of the ray
    int mask = 0;         // what the ray can hit

    // The zombie object the ray towards `target` hits first, or nullptr.
    engine::Transform* ZombieTowards(engine::Vector3 target) const;
    // Looks at every collider on the "Zombie" layer within `radius` of `centre`: each ray's zombie is
    // a candidate, and the target is the candidate strictly nearest to `centre` (the first on ties).
    // Usually one ray settles it (see the .cpp); the answer is always the one of a ray per collider.
    engine::Transform* NearestZombie(engine::Vector3 centre, float radius) const;
    // True when no point of a ray is farther than `radius` from `centre`.
    bool StaysWithin(engine::Vector3 centre, float radius) const;
};
