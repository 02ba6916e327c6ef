// NewSurvivorPointer: the screen pointer to the nearest cage with a survivor in it, in every mode.
#pragma once

#include "battle/BasePointer.h"

class NewSurvivorPointer : public BasePointer {
protected:
    void CollectTargets() override;
};
