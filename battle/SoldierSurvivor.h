// A survivor that aims and shoots. Its weapon builds on this class.
#pragma once

#include "battle/SurvivorHuman.h"

class SoldierSurvivor : public SurvivorHuman {};
