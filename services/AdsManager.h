// AdsManager: the game's adapter to the advertising service (services/RewardedVideoService.h).
// One live `instance`, kept across scene loads; a second copy destroys its object.
//
// Rewarded videos are requested by placement with a reward callback:
//    0 chest-tap screen        4 match results x2     8 booster shop
//    1 offline money x3        5 booster present      9 money multiplier
//    2 hero card, open         6 card present        10 wheel of fortune
//    3 hero upgrade list       7 money present
// For one placement the latest request's callback is the one that runs. It runs once per watched
// video, on the main thread from this component's Update (never inside the request); a failed,
// skipped or unavailable video runs nothing. Callers that grant a reward call
// DecreaseInterstitialCounter themselves, as their screens require.
//
// Interstitial pacing: interstitialAdsCounter starts at 0; a reward turns 0 into -1, and each pacing
// step adds 1 and shows an interstitial (resetting to 0) only when the result is above 0, so the
// first step after a reward shows nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "services/RewardedVideoService.h"

class AdsManager : public engine::Component {
public:
    static inline AdsManager* instance = nullptr;

    // --- settings (content) ---
    std::string privacyPolicyUrl;  // the advertising service's privacy page; empty: none set
    std::string rewardedOutcome =
        "watched";                 // the local service's policy: watched/failed/skipped/unavailable
    float rewardedSeconds = 2.0f;  // real seconds a local video takes
    bool adsShielded = false;      // the local service's shielded flag

    // --- pacing ---
    int interstitialAdsCounter = 0;

    // --- lifecycle ---
    AdsManager() = default;
    // Copies (from a template) take the settings; each copy brings up its own service in Awake.
    AdsManager(const AdsManager& other);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    // Collects ended videos and runs the rewards of watched ones.
    void Update() override;

    // Start-up (first-run notice, when created and before its first tick): brings the service up.
    // Safe to call more than once.
    void Init();

    // --- interstitials ---
    // After a reward: 0 becomes -1, any other value stays.
    void DecreaseInterstitialCounter();
    // The main menu's pacing step (after its own guards): +1, and above 0 shows one and resets to 0.
    void InterstitialPacingStep();
    void ShowInterstitial();

    // --- rewarded videos ---
    bool IsRewardedVideoAvailable() const;
    // Requests a video for `placement` (0 to 10); `onWatched` runs once if it is watched.
    void ShowRewardedVideo(int placement, std::function<void()> onWatched);
    // The same, but the reward is dropped (with a log line) if `owner` is destroyed before it is due.
    void ShowRewardedVideo(int placement, engine::Component& owner, std::function<void()> onWatched);

    // --- banner, shield, privacy ---
    bool ShowBanner();
    void HideBanner();
    bool isAdsShielded() const;
    // Opens the privacy-policy page in the platform's browser.
    void OpenPrivacyPolicy();

    // --- the service ---
    RewardedVideoService& service();
    // The local service when that is the one in use (the runner and tests set its policy), else nullptr.
    LocalRewardedVideoService* localService();
    void SetService(std::unique_ptr<RewardedVideoService> service);

private:
    struct PendingReward {
        bool waiting = false;
        std::function<void()> reward;
        bool guarded = false;
        engine::Ref<engine::Component> owner;
    };
    void Request(int placement, PendingReward pending);
    LocalRewardedVideoService::Policy PolicyFromSettings() const;

    std::unique_ptr<RewardedVideoService> service_;
    std::array<PendingReward, kRewardedPlacementCount> pending_{};
    bool initialised_ = false;
};
