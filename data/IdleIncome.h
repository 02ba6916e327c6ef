// IdleIncome: the idle income manager as the data holder reaches it, through
// `DataLoader.dataUpdateManager`. `DataUpdateManager` implements it; the data holder looks it up
// at start-up and calls it when a multiplier reward is granted.
#pragma once

#include "engine/Component.h"

class IdleIncome : public engine::Component {
public:
    // Economy, after a multiplier reward: restart the multiplier countdown.
    virtual void UpdateMoneyMultiplier() = 0;
};
