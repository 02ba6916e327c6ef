// A squad start position on a world map. The game mode controller picks one when it places the
// start squad; the idle fight around it builds on this class.
#pragma once

#include "battle/PointOnMap.h"

class StartPoint : public PointOnMap {};
