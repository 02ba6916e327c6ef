/*
 * Draws one set in Awake and switches on its canisters, leaving the index in chosenSet.
 */
#include "battle/CanistersManager.h"

#include "battle/FuelCanister.h"
#include "engine/Log.h"
#include "engine/Random.h"

VEXLINGS_COMPONENT(CanistersManager);

void CanisterSet::Fields(engine::FieldVisitor& v) {
    v.Field("fuelCanisters", fuelCanisters);
}

void CanistersManager::Fields(engine::FieldVisitor& v) {
    v.Field("canisterSets", canisterSets);
}

void CanistersManager::Awake() {
    // Returning here keeps chosenSet at -1 and avoids indexing an empty list.
    if (canisterSets.empty()) {
        engine::Log::Error("CanistersManager " + gameObject().name + ": no canister sets on this map");
        return;
    }
    chosenSet = engine::Random::Range(0, static_cast<int>(canisterSets.size()));
    // Nothing here switches the other sets off, so they must be inactive beforehand.
    for (const auto& ref : canisterSets[static_cast<std::size_t>(chosenSet)].fuelCanisters)
        if (FuelCanister* canister = ref.get()) canister->gameObject().SetActive(true);
}
