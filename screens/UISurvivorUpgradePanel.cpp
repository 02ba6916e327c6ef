#include "screens/UISurvivorUpgradePanel.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(UISurvivorUpgradePanel);

void UISurvivorUpgradePanel::Awake() {
    ClaimInstance(instance);
    matchCounted_ = DataLoader::matchCounted.Connect([this] { SetRandomVideo(); });
}

void UISurvivorUpgradePanel::OnDestroy() {
    matchCounted_.Reset();
}

void UISurvivorUpgradePanel::SetRandomVideo() {}
