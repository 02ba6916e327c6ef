// SMGBullet: the SMG's bullet. It flies and hits exactly as a straight bullet; its own class lets the
// SMG's template name what it fires.
#pragma once

#include "battle/BaseBullet.h"

class SMGBullet : public BaseBullet {};
