// One day of the daily reward calendar: rows 0-6 are the first week of a
// streak, rows 7-13 every later week.
#pragma once

#include "data/SaveData.h"
#include "engine/Fields.h"

enum class RewardType : int { Money = 0, Multiplier = 1, Booster = 2 };

struct DailyBonusData {
    RewardType type = RewardType::Money;
    BoosterType boosterType = BoosterType::NewSurvivor;  // for Booster days
    int reward = 0;  // base coins, the multiplier factor, or the number of boosters

    void Fields(engine::FieldVisitor& v) {
        v.Field("type", type);
        v.Field("boosterType", boosterType);
        v.Field("reward", reward);
    }
    bool operator==(const DailyBonusData&) const = default;
};
