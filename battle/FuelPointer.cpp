/*
 * Feeds the pointer with the positions of the canisters found at match start, and switches it off
 * when no target is left.
 */
#include "battle/FuelPointer.h"

#include "battle/FuelCanister.h"
#include "engine/Object.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(FuelPointer);

void FuelPointer::Awake() {
    BasePointer::Awake();
    SetShown(false);
    SetEnabled(false);
}

void FuelPointer::StartPointer() {
    SetEnabled(true);
    canisters.clear();
    for (FuelCanister* canister : engine::FindObjectsOfType<FuelCanister>()) canisters.emplace_back(canister);
}

void FuelPointer::CollectTargets() {
    targets.clear();
    // A destroyed canister gives a null reference; isEmpty also drops one picked up but not yet
    // gone.
    for (const auto& ref : canisters)
        if (const FuelCanister* canister = ref.get(); canister && !canister->isEmpty)
            targets.push_back(canister->transform().position());
    if (targets.empty()) {
        SetShown(false);
        SetEnabled(false);
    }
}
