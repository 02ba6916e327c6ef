// The post-match present offer on the game-over popup. So far only a place for the results popup
// controller to hold it; the offer builds on this class.
#pragma once

#include "engine/Component.h"

class UIPresentController : public engine::Component {};
