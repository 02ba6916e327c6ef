#include "battle/SoldierSurvivor.h"

VEXLINGS_COMPONENT(SoldierSurvivor);
