/*
 * Keeps the shop dialog in step with the player's data. Money is polled every frame and redrawn
 * when it differs from the last drawn value, while the booster rows refresh on the boostersChanged
 * signal, on each opening and when a row reports a reward.
 */
#include "menu/UIPopupShop.h"

#include <cmath>
#include <cstdio>

#include "data/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "menu/UIController.h"
#include "menu/UiShopBooster.h"

VEXLINGS_COMPONENT(UIPopupShop);

void UIPopupShop::Awake() {
    ClaimInstance(instance);
    boostersChanged_ = DataLoader::boostersChanged.Connect([this](BoosterType) { UpdateBoosters(); });
}

void UIPopupShop::OnDestroy() {
    boostersChanged_.Reset();
}

void UIPopupShop::Fields(engine::FieldVisitor& v) {
    v.Field("lbl_money", lbl_money);
    v.Field("boosters", boosters);
    v.Field("scrollRt", scrollRt);
}

void UIPopupShop::OnEnable() {
    // Forgets the drawn amount, so opening the dialog rewrites the label even if the money is
    // unchanged.
    lastShownGold = -1;
    RefreshMoney();
    UpdateBoosters();
    if (UIController* ui = UIController::instance) ui->Scale(transform());
}

void UIPopupShop::Update() {
    RefreshMoney();
}

void UIPopupShop::RefreshMoney() {
    const double money = DataLoader::playerData.money;
    if (money == lastShownGold) return;
    lastShownGold = money;
    if (engine::Text* text = lbl_money.get()) {
        char shown[32];
        // Rounds down first: 99.7 shows as 99, where the format alone would print 100.
        std::snprintf(shown, sizeof shown, "%.0f", std::floor(money));
        text->text = shown;
    }
}

void UIPopupShop::UpdateBoosters() {
    for (const auto& row : boosters)
        if (UiShopBooster* booster = row.get()) booster->updatePrice();
}

void UIPopupShop::ResetScroll() {
    if (engine::RectTransform* content = scrollRt.get()) content->SetAnchoredPosition({0, 0});
}
