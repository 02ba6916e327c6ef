#include "screens/HeroInfo.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(HeroInfo);

void HeroInfo::Awake() {
    instance = this;
    heroOpened_ =
        DataLoader::heroOpened.Connect([this](HeroType) { SetIsLocked(false); }, DataLoader::kScreensReact);
}

void HeroInfo::OnDestroy() {
    if (instance == this) instance = nullptr;
    heroOpened_.Reset();
}

void HeroInfo::SetIsLocked(bool locked) {
    isLocked = locked;
}
