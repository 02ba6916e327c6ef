// MatchSession: the match in play as the data holder reads it when it books a match's results.
// The game mode controller implements it and is `current` from its Awake to its OnDestroy.
#pragma once

#include "engine/Component.h"

class MatchSession : public engine::Component {
public:
    // The game mode controller while it lives; nullptr otherwise.
    static inline MatchSession* current = nullptr;

    virtual float MatchPoints() const = 0;  // summed power of the zombies killed in this match
    virtual int MatchSeconds() const = 0;   // seconds since the match started
    virtual bool IsTutorialMatch() const = 0;
    virtual bool IsArenaMatch() const = 0;
};
