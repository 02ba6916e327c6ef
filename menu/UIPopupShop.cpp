#include "menu/UIPopupShop.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(UIPopupShop);

void UIPopupShop::Awake() {
    instance = this;
    boostersChanged_ = DataLoader::boostersChanged.Connect([this](BoosterType) { UpdateBoosters(); });
}

void UIPopupShop::OnDestroy() {
    if (instance == this) instance = nullptr;
    boostersChanged_.Reset();
}

void UIPopupShop::UpdateBoosters() {}
