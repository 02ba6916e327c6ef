#include "battle/Parashute.h"

VEXLINGS_COMPONENT(Parashute);
