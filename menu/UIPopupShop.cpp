#include "menu/UIPopupShop.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(UIPopupShop);

void UIPopupShop::Awake() {
    ClaimInstance(instance);
    boostersChanged_ = DataLoader::boostersChanged.Connect([this](BoosterType) { UpdateBoosters(); });
}

void UIPopupShop::OnDestroy() {
    boostersChanged_.Reset();
}

void UIPopupShop::UpdateBoosters() {}
