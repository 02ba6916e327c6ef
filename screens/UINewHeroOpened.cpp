#include "screens/UINewHeroOpened.h"

#include "data/MenuLinks.h"

VEXLINGS_COMPONENT(UINewHeroOpened);

void UINewHeroOpened::OnDisable() {
    if (HeroListLink* heroes = HeroListLink::current) heroes->AnimateLastheroOpened();
}
