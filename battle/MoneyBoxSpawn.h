// A place where the match's money box may lie. The money box manager finds these markers at match
// start; `helpText` names the hiding place (a localisation key) for the daily secret's hint.
#pragma once

#include <string>

#include "battle/PointOnMap.h"

class MoneyBoxSpawn : public PointOnMap {
public:
    std::string helpText;

    void Fields(engine::FieldVisitor& v) override;
};
