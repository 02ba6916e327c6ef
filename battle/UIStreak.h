// The kill streak. So far only the calls of the game mode controller; counting and showing streaks
// build on this class.
#pragma once

#include "engine/Component.h"

class UIStreak : public engine::Component {
public:
    static inline UIStreak* instance = nullptr;

    void ResetStreak();     // play start and reset
    void IncreaseStreak();  // every counted zombie kill

    void Awake() override;
};
