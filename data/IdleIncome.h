// IdleIncome: the idle income manager as the data holder reaches it, through
// `DataLoader.dataUpdateManager`. `DataUpdateManager` implements it; the data holder looks it up
// at start-up and calls it when a multiplier reward is granted; the main menu starts it and tells it
// when the player is back on the menu or the connection came back.
#pragma once

#include "engine/Component.h"

class IdleIncome : public engine::Component {
public:
    // Economy, after a multiplier reward: restart the multiplier countdown.
    virtual void UpdateMoneyMultiplier() = 0;
    // The main menu, before its first tick: the offline check and the multiplier display (once).
    virtual void StartUpdate() = 0;
    // Back on the menu, or the connection came back: measure the absence again and restart the
    // multiplier display.
    virtual void UpdateAfterConnect() = 0;
};
