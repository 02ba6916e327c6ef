// The game's own ranges for a save record, checked on records that come from outside the game (the
// save tool's encode, put and restore), so that nothing the game could never have written reaches a
// player's store. A record the game wrote always passes.
#pragma once

#include <string>
#include <vector>

#include "data/SaveData.h"

namespace SaveDataCheck {

// One line per value out of range, naming the field ("money is negative (-5)",
// "heroData[3]: currentLevel 151 is outside 1..150"); empty when the record is sound.
std::vector<std::string> Problems(const SaveData& record);

}  // namespace SaveDataCheck
