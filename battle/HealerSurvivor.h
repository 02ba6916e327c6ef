// The medic: a shooter that also heals the squad. Its healing loop builds on
// this class.
#pragma once

#include "battle/SoldierSurvivor.h"

class HealerSurvivor : public SoldierSurvivor {};
