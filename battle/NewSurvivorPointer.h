// NewSurvivorPointer: the screen pointer to the nearest cage with a survivor in it, in every mode.
// The cages are those the reinforcement manager's markers hold: a walk over a handful of markers,
// whatever else the scene holds and however long the match has run.
#pragma once

#include "battle/BasePointer.h"

class NewSurvivorPointer : public BasePointer {
protected:
    void CollectTargets() override;
};
