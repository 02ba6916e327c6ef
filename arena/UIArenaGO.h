// The results screen after an arena match. So far the common screen; its rating display builds on it.
#pragma once

#include "screens/UIBaseGO.h"

class UIArenaGO : public UIBaseGO {};
