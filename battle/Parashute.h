// A survivor coming down by parachute (the new-survivor booster). While one exists the match cannot
// end by the death of the last survivor. So far only its presence; the descent builds on this class.
#pragma once

#include "engine/Component.h"

class Parashute : public engine::Component {};
