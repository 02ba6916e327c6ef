// FuelPointer: the screen pointer to the nearest fuel canister still on the map. Hidden until an
// arena match starts (StartPointer); it switches itself off once every canister is picked up.
#pragma once

#include <vector>

#include "battle/BasePointer.h"

class FuelCanister;

class FuelPointer : public BasePointer {
public:
    std::vector<engine::Ref<FuelCanister>> canisters;

    void Awake() override;
    void StartPointer();  // the arena match starts: collects the active canisters

protected:
    void CollectTargets() override;
};
