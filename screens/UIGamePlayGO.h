// The results screen after a normal match. So far the common screen; its own texts build on it.
#pragma once

#include "screens/UIBaseGO.h"

class UIGamePlayGO : public UIBaseGO {};
