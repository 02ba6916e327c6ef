/*
 * Places guards around a canister and handles its pickup. Start spawns one group at the canister
 * and more at randomly chosen nearby entry points. OnTriggerEnter adds the canister to the count
 * shared through CarControll, updates what depends on that count, and removes the object.
 */
#include "battle/FuelCanister.h"

#include "battle/CarControll.h"
#include "battle/CarPointer.h"
#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(FuelCanister);

void FuelCanister::Fields(engine::FieldVisitor& v) {
    ZombiesSpawn::Fields(v);
    v.Field("zombiesSpawns", zombiesSpawns);
    v.Field("countSpawnsAtStart", countSpawnsAtStart);
    v.Field("onCanisterPowerMultiplier", onCanisterPowerMultiplier);
    v.Field("otherSpawnsPowerMultiplier", otherSpawnsPowerMultiplier);
    v.Field("getFuelClip", getFuelClip);
    v.Field("pickUpFx", pickUpFx);
}

void FuelCanister::Start() {
    const float power = ArenaLeague::StagePower();
    Spawn(power * onCanisterPowerMultiplier, true);
    std::vector<ZombiesSpawn*> nearby;
    for (const auto& ref : zombiesSpawns)
        if (ZombiesSpawn* spawn = ref.get()) nearby.push_back(spawn);
    while (countSpawnsAtStart > 0 && !nearby.empty()) {
        // The upper bound is excluded, so the pick is a valid index: with 5 entries left it is 0
        // to 4. Erasing the pick afterwards keeps that list entry from being drawn twice.
        const auto pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(nearby.size())));
        nearby[pick]->Spawn(power * otherSpawnsPowerMultiplier, true);
        nearby.erase(nearby.begin() + static_cast<std::ptrdiff_t>(pick));
        --countSpawnsAtStart;
    }
}

void FuelCanister::OnTriggerEnter(engine::Collider& other) {
    // isEmpty is set at the first touch, so a second survivor touching the canister before it is
    // gone adds nothing.
    if (isEmpty || !other.gameObject().CompareTag(CarControll::kSurvivorTag)) return;
    isEmpty = true;
    CarControll::countGasInHands += 1;
    // The count is raised first because the carry speed and the progress display are refreshed
    // after it.
    CarControll::RefreshCarrySpeed();
    if (GameGui* gui = DataLoader::gui.get()) gui->RefreshCarCaravanProgress(CarControll::countGasInHands);
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(getFuelClip, 1.0f);
    if (engine::ParticleSystem* fx = pickUpFx.get()) {
        // Detached so that the effect outlives the canister destroyed below; it gets its own
        // delayed destruction instead.
        fx->transform().SetParent(nullptr, true);
        fx->Play();
        engine::Destroy(fx->gameObject(), kPickUpFxLifetime);
    }
    engine::Destroy(gameObject());
    if (CarPointer* pointer = CarPointer::instance) pointer->ShowArrow(true);
}
