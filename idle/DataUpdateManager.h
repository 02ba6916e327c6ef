// The idle income manager. So far only the multiplier refresh the economy calls
// when a multiplier reward is granted.
#pragma once

#include "data/IdleIncome.h"

class DataUpdateManager : public IdleIncome {
public:
    static inline DataUpdateManager* instance = nullptr;

    void Awake() override;

    // Economy, after a multiplier reward: restart the multiplier countdown.
    void UpdateMoneyMultiplier() override;
};
