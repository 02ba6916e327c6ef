#include "battle/FloatingText.h"

VEXLINGS_COMPONENT(FloatingText);
