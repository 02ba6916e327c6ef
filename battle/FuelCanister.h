// FuelCanister: a fuel canister on an arena map, and the entry point of its own guards. Before its
// first tick it spawns sleeping guards on itself and at up to `countSpawnsAtStart` of its nearby
// entry points, each group of the league row's power; they wake when the squad comes within 20
// units. A survivor touching it picks it up: the squad carries one canister more to the car.
//
// Canisters start inactive; CanistersManager activates one set per match. A canister does not
// register with the wave director.
#pragma once

#include <vector>

#include "battle/ZombiesSpawn.h"
#include "engine/Audio.h"
#include "engine/Ref.h"

namespace engine {
class ParticleSystem;
}

class FuelCanister : public ZombiesSpawn {
public:
    static constexpr float kPickUpFxLifetime = 2.0f;

    // --- settings (scene) ---
    std::vector<engine::Ref<ZombiesSpawn>> zombiesSpawns;  // nearby entry points for more guards
    int countSpawnsAtStart = 2;
    float onCanisterPowerMultiplier = 1;
    float otherSpawnsPowerMultiplier = 1;
    engine::AudioClip getFuelClip;
    engine::Ref<engine::ParticleSystem> pickUpFx;

    // --- state ---
    bool isEmpty = false;

    void Start() override;  // the guards
    void OnTriggerEnter(engine::Collider& other) override;
    void Fields(engine::FieldVisitor& v) override;
};
