#include "battle/HealerSurvivor.h"

VEXLINGS_COMPONENT(HealerSurvivor);
