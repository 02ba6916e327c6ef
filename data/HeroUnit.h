// HeroUnit: a live survivor as the economy refreshes it after hero upgrades (UpdateIdleHeroDamage,
// UpdateIdleHero). Survivors implement it; the economy finds them in the loaded scenes.
#pragma once

#include "data/SaveData.h"

namespace engine {
class Transform;
}

class HeroUnit {
public:
    virtual HeroType UnitHeroType() const = 0;
    virtual engine::Transform& UnitTransform() const = 0;
    // The damage column of its hero's current level, as its shot damage.
    virtual void SetHeroDamage(float damage) = 0;
    // Whether an upgrade of `upgraded` changes this unit, and taking it: `value` is the damage
    // column of the unit's own hero at its new level.
    virtual bool TakesUpgradeOf(HeroType upgraded) const = 0;
    virtual void TakeUpgrade(HeroType upgraded, float value) = 0;

protected:
    ~HeroUnit() = default;
};
