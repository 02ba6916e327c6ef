// One hero kind of the hero table: its texts, picture, opening rule, template
// and, filled at start-up from the level tables, one entry per hero level.
#pragma once

#include <string>
#include <vector>

#include "data/SaveData.h"
#include "engine/Fields.h"
#include "engine/Ref.h"
#include "services/LanguageKeysEnum.h"

namespace engine {
class GameObject;
}

// How a closed hero kind becomes available.
enum class HeroOpenType : int {
    Level = 0,  // at a player level
    Day = 1,    // a number of days after the first start
};

// One hero level: entry k of `Survivors::levels` describes level k+1.
struct SurvivorLevels {
    float damage = 0;  // damage of one shot; for the cook, buffs per second
    int cost = 0;      // coins for the upgrade from this level to the next
    float power = 0;   // ten times the power the game shows and uses

    bool operator==(const SurvivorLevels&) const = default;
};

struct Survivors {
    // Texts, as localisation keys.
    LanguageKeysEnum name{};      // short name
    LanguageKeysEnum fullname{};  // full name
    LanguageKeysEnum heroStory{};
    LanguageKeysEnum shortDescriptionKey{};

    HeroType heroType = HeroType::AUTOMATIC;
    std::string icon;  // sprite name

    // Opening rule.
    HeroOpenType heroOpenType = HeroOpenType::Level;
    int requiredLevelToOpen = 1;
    int daysToOpen = 0;

    engine::Ref<engine::GameObject> survivorTemplate;  // the hero's survivor template

    // Filled at start-up, never from content.
    std::vector<SurvivorLevels> levels;

    void Fields(engine::FieldVisitor& v) {
        v.Field("name", name);
        v.Field("fullname", fullname);
        v.Field("heroType", heroType);
        v.Field("icon", icon);
        v.Field("heroOpenType", heroOpenType);
        v.Field("requiredLevelToOpen", requiredLevelToOpen);
        v.Field("daysToOpen", daysToOpen);
        v.Field("heroStory", heroStory);
        v.Field("shortDescriptionKey", shortDescriptionKey);
        v.Field("survivorTemplate", survivorTemplate);
    }
};
