// UIPopupShop: the booster shop dialog of the popup container. It shows the player's money
// (followed every frame) and a row per booster kind (UiShopBooster) with the owned count and a
// button that grants boosters for a rewarded video.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/RectTransform.h"
#include "engine/Signal.h"
#include "engine/Text.h"

class UiShopBooster;

class UIPopupShop : public engine::Component {
public:
    static inline UIPopupShop* instance = nullptr;

    engine::Ref<engine::Text> lbl_money;
    double lastShownGold = -1;
    std::vector<engine::Ref<UiShopBooster>> boosters;
    engine::Ref<engine::RectTransform> scrollRt;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // Economy, whenever the booster stock changes, and after a reward: every row's owned count.
    void UpdateBoosters();
    void ResetScroll();

private:
    void RefreshMoney();
    engine::Connection boostersChanged_;  // ends with the component
};
