/*
 * Turns a watched rewarded video into more multiplier time and keeps two percentage labels in step
 * with the record. A tap goes from Reward to the ad service, whose callback starts GrantReward;
 * that routine changes the multiplier through DataLoader and then redraws the labels. Both the
 * button and the ad callback hold a Ref and check it, since they can fire after the widget is
 * gone.
 */
#include "idle/VideoMultiplier.h"

#include <cstdio>

#include "data/ArenaLeague.h"
#include "data/DataLoader.h"
#include "data/StaticConstants.h"
#include "engine/Transform.h"
#include "engine/UIPopIn.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

VEXLINGS_COMPONENT(VideoMultiplier);

void VideoMultiplier::Fields(engine::FieldVisitor& v) {
    v.Field("staticTimeText", staticTimeText);
    v.Field("bonusPercentageText", bonusPercentageText);
    v.Field("menuBonusPercentageText", menuBonusPercentageText);
    v.Field("menuTimeLeftText", menuTimeLeftText);
    v.Field("popupTimeLeftText", popupTimeLeftText);
    v.Field("redCircle", redCircle);
    v.Field("imageRewardButton", imageRewardButton);
    v.Field("imageRewardVideo", imageRewardVideo);
    v.Field("rewardFx", rewardFx);
    v.Field("rewardButton", rewardButton);
}

void VideoMultiplier::Awake() {
    leaguePlaced_ = ArenaLeague::placed.Connect([this] { UpdatePercentage(); });
    if (engine::Button* button = rewardButton.get()) {
        engine::Ref<VideoMultiplier> self(*this);
        // Dropping the earlier listener first keeps a repeated Awake from granting two rewards per
        // click.
        button->onClick.RemoveListener(rewardListener_);
        rewardListener_ = button->onClick.AddListener([self] {
            if (VideoMultiplier* widget = self.get()) widget->Reward();
        });
    }
}

void VideoMultiplier::Start() {
    if (engine::Text* text = staticTimeText.get()) {
        constexpr int seconds = StaticConstants::MultiplierDurationInSeconds;
        char shown[32];
        // 21600 seconds give 6, 360 % 60 = 0 and 0, shown as "+06:00:00".
        std::snprintf(shown, sizeof shown, "+%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        text->text = shown;
    }
}

void VideoMultiplier::OnEnable() {
    StartCoroutine(kPopInRoutine, engine::PopInScale(engine::Ref<engine::Transform>(transform())));
    UpdatePercentage();
}

void VideoMultiplier::UpdatePercentage() {
    const DataLoader* data = DataLoader::Instance();
    const int multiplier = data ? data->moneyMultiplier : 1;
    // The cast drops the fraction. A bonus of 1.25 gives 25, and with x2 running the label reads
    // "+125%".
    int value = static_cast<int>((DataLoader::CoinIncomeBonus() - 1) * 100);
    if (multiplier >= kVideoMultiplier) value += 100;
    const std::string text = "+" + std::to_string(value) + "%";
    if (engine::Text* t = bonusPercentageText.get()) t->text = text;
    if (engine::Text* t = menuBonusPercentageText.get()) t->text = text;
}

void VideoMultiplier::Reward() {
    AdsManager* ads = AdsManager::instance;
    if (!ads) return;
    engine::Ref<VideoMultiplier> self(*this);
    ads->ShowRewardedVideo(kVideoPlacement, *this, [self] {
        if (VideoMultiplier* widget = self.get())
            widget->StartCoroutine(kRewardRoutine, widget->GrantReward());
    });
}

engine::Routine VideoMultiplier::GrantReward() {
    // Real time, so the reward also arrives while the time scale is 0.
    co_await engine::WaitForSecondsRealtime{kRewardWait};
    DataLoader* data = DataLoader::Instance();
    if (!data) co_return;
    if (AdsManager* ads = AdsManager::instance) ads->DecreaseInterstitialCounter();
    // A running multiplier is kept: 1 becomes 2, but 3 stays 3.
    const int multiplier = data->moneyMultiplier == 1 ? kVideoMultiplier : data->moneyMultiplier;
    data->SetNewMultiplier(multiplier, StaticConstants::MultiplierDurationInSeconds);
    // Has to follow SetNewMultiplier, because the label reads the multiplier from the record.
    UpdatePercentage();
    if (engine::ParticleSystem* fx = rewardFx.get()) fx->Play();
    AnalyticsManager::LogEvent("IncreaseMultiplierTimeVideo",
                               {{"CurrentMultiplier", std::to_string(data->moneyMultiplier)}});
}
