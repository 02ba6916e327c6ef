#pragma once

#include "menu/Menu.h"  // the arena must not include the menu, which includes it
