#include "screens/UISurvivorUpgradePanel.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(UISurvivorUpgradePanel);

void UISurvivorUpgradePanel::Awake() {
    instance = this;
    matchCounted_ = DataLoader::matchCounted.Connect([this] { SetRandomVideo(); });
}

void UISurvivorUpgradePanel::OnDestroy() {
    if (instance == this) instance = nullptr;
    matchCounted_.Reset();
}

void UISurvivorUpgradePanel::SetRandomVideo() {}
