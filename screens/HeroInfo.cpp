#include "screens/HeroInfo.h"

VEXLINGS_COMPONENT(HeroInfo);

void HeroInfo::Awake() {
    instance = this;
}

void HeroInfo::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HeroInfo::SetIsLocked(bool locked) {
    isLocked = locked;
}
