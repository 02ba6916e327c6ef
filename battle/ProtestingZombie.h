// ProtestingZombie: a zombie that halts near its prey and summons others. Within spawnDistance of
// its prey it plays its protest effect, stands for waitTime (its speed held at 0) and halfway through
// calls spawnCount zombies drawn from a private copy of the wave director's first zombie rank, each
// appearing next to it with the spawn effect. It re-arms spawnDelay after the protest starts.
#pragma once

#include <string_view>

#include "battle/ZombieHuman.h"

class ProtestingZombie : public ZombieHuman {
public:
    static constexpr std::string_view kReadyToSpawn = "ReadyToSpawn";  // scheduled by name
    static constexpr std::string_view kProtest = "Protest";            // the protest routine
    // The power limit of a summons: every variant the mode allows passes.
    static constexpr float kSummonPowerLimit = 99999.0f;
    // Summoned zombies appear at the protester plus (u, 0, v), u and v drawn in this range.
    static constexpr float kOffsetMin = -0.5f;
    static constexpr float kOffsetMax = 0.6f;

    float spawnDistance = 5.0f;  // protests when the prey is at most this far
    float spawnDelay = 1.5f;     // seconds from a protest's start to the next
    float waitTime = 1.0f;       // seconds a protest holds the zombie; the summons come halfway
    int spawnCount = 3;
    bool readyToSpawn = true;
    engine::Ref<engine::ParticleSystem> protestingZombieFx;  // made from the controller's template

    // The zombie tick, then a protest when one is due.
    void FixedUpdate() override;
    void Fields(engine::FieldVisitor& v) override;

    // Scheduled by name: a protest may start again.
    void ReadyToSpawn() { readyToSpawn = true; }

private:
    engine::Routine Protest();
    void Summon();
    engine::ParticleSystem* ProtestFx();

    int protests_ = 0;              // protest routines running; the speed comes back after the last
    float speedBeforeProtest_ = 0;  // defaultSpeed when the first of them began
};
