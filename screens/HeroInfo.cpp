/*
 * Tracks whether the hero card is locked: a heroOpened signal clears the flag, whichever hero it
 * names, until OnDestroy disconnects.
 */
#include "screens/HeroInfo.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(HeroInfo);

void HeroInfo::Awake() {
    ClaimInstance(instance);
    heroOpened_ =
        DataLoader::heroOpened.Connect([this](HeroType) { SetIsLocked(false); }, DataLoader::kScreensReact);
}

void HeroInfo::OnDestroy() {
    heroOpened_.Reset();
}

void HeroInfo::SetIsLocked(bool locked) {
    isLocked = locked;
}
