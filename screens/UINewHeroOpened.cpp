/*
 * Starts the hero list's presentation from OnDisable, which covers every way of closing.
 */
#include "screens/UINewHeroOpened.h"

#include "screens/UISurvivorUpgradePanel.h"

VEXLINGS_COMPONENT(UINewHeroOpened);

void UINewHeroOpened::OnDisable() {
    if (UISurvivorUpgradePanel* heroes = UISurvivorUpgradePanel::instance) heroes->AnimateLastheroOpened();
}
