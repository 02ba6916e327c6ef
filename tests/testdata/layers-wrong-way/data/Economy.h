#pragma once

#include "menu/Menu.h"  // a lower layer reaching up
