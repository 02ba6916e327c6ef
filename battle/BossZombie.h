// BossZombie: a zombie that drives the boss health bar of the battle HUD and the boss bookkeeping.
// Its name keys the killed-boss record and the wanted list and is shown (translated from its English
// text) on the bar, which is refreshed when the boss is set up and on every hit, the killing one
// included. Its death tells the wave director (BossDead in GamePlay, StopIt in the daily boss fight),
// records the kill and plays the boss death effect, one effect shared by all bosses.
#pragma once

#include <string>

#include "battle/ZombieHuman.h"

class BossZombie : public ZombieHuman {
public:
    std::string myNameIs;  // the boss's name, in English ("Angry Phil")

    // One boss death effect for every boss: made from the controller's template at the first boss
    // death, moved to each later one.
    static inline engine::Ref<engine::ParticleSystem> deadFx;

    // The zombie set-up, then the boss health bar.
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // The zombie damage and death path, then the boss's own death and the health bar.
    float TakeDamage(float damage) override;

private:
    void RefreshBossHealth() const;
    void PlayDeadFx() const;
};
