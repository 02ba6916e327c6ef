/*
 * Drives one booster row: a click asks for a rewarded video, and its callback runs Reward, which
 * adds the boosters, plays the effects and has the shop refresh its rows. The icon's start size,
 * read once in Start, is the base for each bounce, so the animation depends on Start having run.
 */
#include "menu/UiShopBooster.h"

#include "data/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "menu/UIPopupShop.h"
#include "services/AdsManager.h"

VEXLINGS_COMPONENT(UiShopBooster);

void UiShopBooster::Awake() {
    if (engine::Button* button = buttonVideo.get()) {
        button->onClick.AddListener([this] { OnShowAds(); });
        if (amount <= 0) {
            engine::Log::Error("UiShopBooster " + gameObject().name + ": amount " + std::to_string(amount) +
                               " grants nothing; its button is off");
            button->interactable = false;
        }
    }
}

// Finds the owning shop among the parents and remembers the icon's size before a bounce has
// changed it.
void UiShopBooster::Start() {
    shop_ = GetComponentInParent<UIPopupShop>();
    if (engine::Image* image = icon.get())
        if (engine::RectTransform* rect = engine::RectTransformOf(image->gameObject()))
            iconSize_ = rect->sizeDelta();
}

void UiShopBooster::Fields(engine::FieldVisitor& v) {
    v.Field("boosterType", boosterType);
    v.Field("amount", amount);
    v.Field("busterCountText", busterCountText);
    v.Field("icon", icon);
    v.Field("buyFx", buyFx);
    v.Field("buttonVideo", buttonVideo);
    v.Field("speed", speed);
}

void UiShopBooster::OnShowAds() {
    if (amount <= 0) return;
    AdsManager* ads = AdsManager::instance;
    if (!ads) return;
    ads->ShowRewardedVideo(kVideoPlacement, *this, [this] { Reward(); });
}

void UiShopBooster::Reward() {
    // Checked again here because Reward is public and can be called without passing through
    // OnShowAds.
    if (amount <= 0) return;
    if (DataLoader* data = DataLoader::Instance()) data->BuyBoosters(boosterType, amount);
    if (engine::ParticleSystem* fx = buyFx.get()) fx->Play();
    StopCoroutine(kBounceRoutine);
    // The bounce is started only on an active row; the boosters are granted either way.
    if (gameObject().activeInHierarchy()) StartCoroutine(kBounceRoutine, IconBounce());
    if (UIPopupShop* shop = shop_.get()) shop->UpdateBoosters();
}

// Writes the owned count, not a price. Without a label or a data loader the old text stays.
void UiShopBooster::updatePrice() {
    DataLoader* data = DataLoader::Instance();
    if (engine::Text* text = busterCountText.get(); text && data)
        text->text = std::to_string(data->GetBoostersCount(boosterType));
}

// Grows the icon to kBounce times its start width, then shrinks it back, in real time. An icon 100
// wide and 50 high peaks at 118 wide, its height changing by half of each width step to keep the
// proportions.
engine::Routine UiShopBooster::IconBounce() {
    engine::Image* image = icon.get();
    engine::RectTransform* rect = image ? engine::RectTransformOf(image->gameObject()) : nullptr;
    if (!rect || iconSize_.x <= 0) co_return;
    rect->SetSizeDelta(iconSize_);  // a second reward starts over from the start size
    const float peak = iconSize_.x * kBounce;
    auto step = [this] { return speed * engine::Time::unscaledDeltaTime(); };
    // The icon is looked up again on every pass because it may have gone away while the routine
    // waited for the next frame.
    while ((image = icon.get()) && (rect = engine::RectTransformOf(image->gameObject())) &&
           rect->sizeDelta().x < peak) {
        const float s = step();
        rect->SetSizeDelta(
            {std::min(peak, rect->sizeDelta().x + s), rect->sizeDelta().y + s * iconSize_.y / iconSize_.x});
        co_await engine::NextFrame{};
    }
    while ((image = icon.get()) && (rect = engine::RectTransformOf(image->gameObject())) &&
           rect->sizeDelta().x > iconSize_.x) {
        const float s = step();
        rect->SetSizeDelta({std::max(iconSize_.x, rect->sizeDelta().x - s),
                            rect->sizeDelta().y - s * iconSize_.y / iconSize_.x});
        co_await engine::NextFrame{};
    }
    // Only the width is clamped in the loops, so the height can end slightly off; this restores
    // both exactly.
    if ((image = icon.get()) && (rect = engine::RectTransformOf(image->gameObject())))
        rect->SetSizeDelta(iconSize_);
}
