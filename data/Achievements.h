// One row of the achievements table. The icon is set with the editor list;
// the other columns are filled from the achievements text table at start-up.
#pragma once

#include <string>

#include "engine/Fields.h"

struct Achievements {
    int ID = 0;               // which hero or zombie entry the rule looks at, for some kinds
    std::string name;         // localisation key of the title
    std::string description;  // localisation key of the goal text
    int count = 0;            // the goal
    int reward = 0;           // coins paid on claim
    int type = 0;             // progress rule: 1 hero opened, 2 saved, 3 hero level, 4 lost,
                              // 5 kills of one kind, 6 capsule kills, 7 damage dealt
    std::string icon;         // sprite name

    void Fields(engine::FieldVisitor& v) {
        v.Field("ID", ID);
        v.Field("name", name);
        v.Field("description", description);
        v.Field("count", count);
        v.Field("reward", reward);
        v.Field("type", type);
        v.Field("icon", icon);
    }
    bool operator==(const Achievements&) const = default;
};
