// The menu's scrolling lists, as the start-up builds them. Each is the list component of its screen
// (hero list, achievements, hero perks, daily rewards, wanted bosses); a list not in this build stays
// unset and is skipped.
#pragma once

#include "engine/Fields.h"
#include "engine/Ref.h"
#include "engine/UIBaseScrollPanel.h"

struct ScrollContentControllers {
    engine::Ref<engine::ScrollPanel> survivorsController;
    engine::Ref<engine::ScrollPanel> achievementsController;
    engine::Ref<engine::ScrollPanel> perkController;
    engine::Ref<engine::ScrollPanel> dailyController;
    engine::Ref<engine::ScrollPanel> wantedListController;

    // Builds every list's cells: hero perks, achievements, heroes, daily rewards, then the wanted list.
    void CreateAllCells();

    void Fields(engine::FieldVisitor& v) {
        v.Field("survivorsController", survivorsController);
        v.Field("achievementsController", achievementsController);
        v.Field("perkController", perkController);
        v.Field("dailyController", dailyController);
        v.Field("wantedListController", wantedListController);
    }
};
