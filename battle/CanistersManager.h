// CanistersManager: the canister sets of an arena map. When created it activates every canister of
// one set picked uniformly; the other sets stay inactive for the whole match. A map without sets
// has nothing to pick and says so; its car then cannot be fuelled.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

class FuelCanister;

struct CanisterSet {
    std::vector<engine::Ref<FuelCanister>> fuelCanisters;
    void Fields(engine::FieldVisitor& v);
};

class CanistersManager : public engine::Component {
public:
    std::vector<CanisterSet> canisterSets;
    int chosenSet = -1;  // index of the set in play; -1 when there is none

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;
};
