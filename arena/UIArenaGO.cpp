#include "arena/UIArenaGO.h"

VEXLINGS_COMPONENT(UIArenaGO);
