/*
 * Registers the component, which adds no behaviour of its own yet.
 */
#include "screens/UIPresentController.h"

VEXLINGS_COMPONENT(UIPresentController);
