/*
 * Holds the component macro for the coin marker, which adds nothing to PointOnMap.
 */
#include "battle/MoneyCoinSpawn.h"

VEXLINGS_COMPONENT(MoneyCoinSpawn);
