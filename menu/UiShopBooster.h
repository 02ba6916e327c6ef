// UiShopBooster: one row of the booster shop. Its video button (placement 8) grants `amount`
// boosters of its kind when the video is watched; a row amount of zero or less grants nothing (the
// button is then disabled, with an error naming the row). The reward plays the icon's bounce.
#pragma once

#include "data/SaveData.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/ParticleSystem.h"
#include "engine/Text.h"

class UIPopupShop;

class UiShopBooster : public engine::Component {
public:
    static constexpr int kVideoPlacement = 8;
    static constexpr float kBounce = 1.18f;
    static constexpr const char* kBounceRoutine = "IconBounce";

    BoosterType boosterType = BoosterType::NewSurvivor;
    int amount = 1;
    engine::Ref<engine::Text> busterCountText;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::ParticleSystem> buyFx;
    engine::Ref<engine::Button> buttonVideo;
    float speed = 450;

    void Awake() override;
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    void OnShowAds();
    void updatePrice();
    // The reward of a watched video.
    void Reward();

private:
    engine::Routine IconBounce();

    engine::Ref<UIPopupShop> shop_;
    engine::Vector2 iconSize_;
};
