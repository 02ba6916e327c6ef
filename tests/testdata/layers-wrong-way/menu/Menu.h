#pragma once

#include "arena/Arena.h"
#include "data/Economy.h"
