#include "screens/UISurvivorUpgradePanel.h"

VEXLINGS_COMPONENT(UISurvivorUpgradePanel);

void UISurvivorUpgradePanel::Awake() {
    instance = this;
}

void UISurvivorUpgradePanel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UISurvivorUpgradePanel::SetRandomVideo() {}
