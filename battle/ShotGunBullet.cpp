/*
 * Turns one shot object into a fan of pellets. Start collects the pellet children, gives each its
 * damage and heading, and only then switches it on, so the shooter must set the damage before
 * Start runs.
 */
#include "battle/ShotGunBullet.h"

#include <cmath>

#include "battle/BaseBullet.h"
#include "engine/Object.h"
#include "engine/Random.h"

VEXLINGS_COMPONENT(ShotGunBullet);

void ShotGunBullet::Fields(engine::FieldVisitor& v) {
    v.Field("damage", damage);
    v.Field("spread", spread);
    v.Field("lifetime", lifetime);
}

float ShotGunBullet::PelletAngle(int index, int count, float spread) {
    // Keeps the division below from a zero count.
    if (count <= 0) return 0;
    const float step = 2 * spread / static_cast<float>(count);
    // The halving is an integer division, so an even count leans to the negative side: six pellets
    // at spread 30 step by 10 and run from -30 to 20.
    return -step * static_cast<float>(count / 2) + step * static_cast<float>(index);
}

std::vector<BaseBullet*> ShotGunBullet::Pellets() const {
    // Pellets wait inactive in the template; only the shot's own children count.
    std::vector<BaseBullet*> pellets;
    for (engine::Transform* child : transform().children())
        if (BaseBullet* pellet = child->gameObject().GetComponent<BaseBullet>()) pellets.push_back(pellet);
    return pellets;
}

void ShotGunBullet::Start() {
    const std::vector<BaseBullet*> pellets = Pellets();
    const int count = static_cast<int>(pellets.size());
    for (int i = 0; i < count; ++i) {
        BaseBullet& pellet = *pellets[static_cast<std::size_t>(i)];
        pellet.damage = damage;
        // Each pellet draws its own jitter; five pellets at spread 25 sit 10 degrees apart, so
        // neighbours keep at least 4 between them.
        const float angle = PelletAngle(i, count, spread) + engine::Random::Range(-kJitter, kJitter);
        engine::Transform& t = pellet.transform();
        t.SetRotation(engine::Quaternion::AngleAxis(angle, engine::Vector3::up()) * t.rotation());
        pellet.gameObject().SetActive(true);
    }
    engine::Destroy(gameObject(), lifetime);
}
