#include "battle/StartPoint.h"

VEXLINGS_COMPONENT(StartPoint);
