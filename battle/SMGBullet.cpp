/*
 * Holds only the component macro; SMGBullet adds nothing to BaseBullet.
 */
#include "battle/SMGBullet.h"

VEXLINGS_COMPONENT(SMGBullet);
