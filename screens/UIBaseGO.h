// The common results screen shown in the game-over popup. So far only the filling hook the
// results popup controller calls; counting up, doubling and leaving build on this class.
#pragma once

#include <cstdint>

#include "engine/Component.h"

class UIBaseGO : public engine::Component {
public:
    // The totals of the match that ended: coins, survivors freed, experience, score and seconds.
    virtual void SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time);

    // What the last SetContent handed over, for the screen to show.
    double shownCoins = 0;
    int shownVexlings = 0;
    int shownExperience = 0;
    std::int64_t shownScore = 0;
    int shownTime = 0;
};
