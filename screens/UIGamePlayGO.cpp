#include "screens/UIGamePlayGO.h"

VEXLINGS_COMPONENT(UIGamePlayGO);
