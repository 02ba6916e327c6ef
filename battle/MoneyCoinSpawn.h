// A place where a coin of the match may lie; the coin manager collects these markers.
#pragma once

#include "battle/PointOnMap.h"

class MoneyCoinSpawn : public PointOnMap {};
