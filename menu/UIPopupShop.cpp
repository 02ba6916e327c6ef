#include "menu/UIPopupShop.h"

VEXLINGS_COMPONENT(UIPopupShop);

void UIPopupShop::Awake() {
    instance = this;
}

void UIPopupShop::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UIPopupShop::UpdateBoosters() {}
