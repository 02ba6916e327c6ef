/*
 * Stands between game screens and an exchangeable advertising service. A rewarded video travels
 * from ShowRewardedVideo through Request, which parks the callback in pending_ under its
 * placement, to Update, which polls the service and runs the callback if the video was watched.
 * Interstitials are paced by one counter that InterstitialPacingStep raises and
 * DecreaseInterstitialCounter holds back. The service is created on first need from the settings
 * fields unless SetService supplied one.
 */
#include "services/AdsManager.h"

#include <exception>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(AdsManager);

// Copies settings and the counter but not service_, pending_ or initialised_: the service has a
// single owner, and a copied callback could pay the same reward twice.
AdsManager::AdsManager(const AdsManager& other)
    : Component(other),
      privacyPolicyUrl(other.privacyPolicyUrl),
      rewardedOutcome(other.rewardedOutcome),
      rewardedSeconds(other.rewardedSeconds),
      adsShielded(other.adsShielded),
      interstitialAdsCounter(other.interstitialAdsCounter) {}

void AdsManager::Fields(engine::FieldVisitor& v) {
    v.Field("privacyPolicyUrl", privacyPolicyUrl);
    v.Field("rewardedOutcome", rewardedOutcome);
    v.Field("rewardedSeconds", rewardedSeconds);
    v.Field("adsShielded", adsShielded);
}

// A second copy stops here before it creates a service. The object outlives scene changes, so
// requests stay pending across them.
void AdsManager::Awake() {
    if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
    engine::DontDestroyOnLoad(gameObject());
    if (!service_) service_ = std::make_unique<LocalRewardedVideoService>(PolicyFromSettings());
    if (auto* local = localService()) local->SetAdsShielded(adsShielded);
}

// An unknown outcome leaves the policy's default in place, and a negative duration becomes 0.
LocalRewardedVideoService::Policy AdsManager::PolicyFromSettings() const {
    LocalRewardedVideoService::Policy policy;
    if (auto outcome = ParseVideoOutcome(rewardedOutcome)) {
        policy.outcome = *outcome;
    } else {
        engine::Log::Warning("AdsManager: unknown rewarded video outcome \"" + rewardedOutcome +
                             "\", using watched");
    }
    policy.seconds = rewardedSeconds > 0 ? rewardedSeconds : 0.0;
    return policy;
}

void AdsManager::Init() {
    if (!service_) service_ = std::make_unique<LocalRewardedVideoService>(PolicyFromSettings());
    if (initialised_) return;
    initialised_ = true;
    engine::Log::Info("Advertising service initialised");
}

RewardedVideoService& AdsManager::service() {
    if (!service_) service_ = std::make_unique<LocalRewardedVideoService>(PolicyFromSettings());
    return *service_;
}

// Gives nullptr when another kind of service is set, so callers have to test the result.
LocalRewardedVideoService* AdsManager::localService() {
    return dynamic_cast<LocalRewardedVideoService*>(&service());
}

void AdsManager::SetService(std::unique_ptr<RewardedVideoService> service) {
    service_ = std::move(service);
    // Videos of the old service will never report; their rewards cannot come due.
    pending_ = {};
}

// ---- interstitials ----

void AdsManager::DecreaseInterstitialCounter() {
    if (interstitialAdsCounter == 0) interstitialAdsCounter = -1;
}

// From 0 the step reaches 1, shows an interstitial and returns to 0. From -1 it only reaches 0, so
// the next one appears a step later.
void AdsManager::InterstitialPacingStep() {
    ++interstitialAdsCounter;
    if (interstitialAdsCounter > 0) {
        ShowInterstitial();
        interstitialAdsCounter = 0;
    }
}

void AdsManager::ShowInterstitial() {
    service().ShowInterstitial();
}

// ---- rewarded videos ----

bool AdsManager::IsRewardedVideoAvailable() const {
    return service_ && service_->IsRewardedVideoAvailable();
}

void AdsManager::ShowRewardedVideo(int placement, std::function<void()> onWatched) {
    Request(placement, PendingReward{true, std::move(onWatched), false, {}});
}

// Ties the reward to its owner: once that component is gone, Update drops the callback, which may
// have captured it.
void AdsManager::ShowRewardedVideo(int placement, engine::Component& owner, std::function<void()> onWatched) {
    Request(placement,
            PendingReward{true, std::move(onWatched), true, engine::Ref<engine::Component>(owner)});
}

void AdsManager::Request(int placement, PendingReward pending) {
    if (placement < 0 || placement >= kRewardedPlacementCount) {
        engine::Log::Error("Rewarded video requested for unknown placement " + std::to_string(placement));
        return;
    }
    // One slot per placement: a new request replaces a callback still waiting there, while
    // placements 3 and 4 do not disturb each other.
    pending_[static_cast<std::size_t>(placement)] = std::move(pending);
    service().ShowRewardedVideo(placement, engine::Time::unscaledTimeAsDouble());
}

void AdsManager::Update() {
    if (!service_) return;
    // Polls with the same unscaled clock that Request passes on, so a paused game does not hold up
    // a video.
    for (const VideoResult& result : service_->Poll(engine::Time::unscaledTimeAsDouble())) {
        if (result.placement < 0 || result.placement >= kRewardedPlacementCount) continue;
        PendingReward pending = std::move(pending_[static_cast<std::size_t>(result.placement)]);
        // Cleared before the callback runs, so a reward may request the same placement again
        // without losing the new entry. A repeated result then finds nothing waiting and pays
        // nothing.
        pending_[static_cast<std::size_t>(result.placement)] = {};
        if (!pending.waiting) continue;
        if (result.outcome != VideoOutcome::Watched) {
            engine::Log::Info("Rewarded video for placement " + std::to_string(result.placement) + " " +
                              VideoOutcomeName(result.outcome) + ": no reward");
            continue;
        }
        if (pending.guarded && !pending.owner) {
            engine::Log::Warning("Rewarded video for placement " + std::to_string(result.placement) +
                                 " watched after its screen was gone: reward dropped");
            continue;
        }
        if (!pending.reward) continue;
        // A reward is game code run from our tick: a fault in it must not stop the frame.
        try {
            pending.reward();
        } catch (const std::exception& e) {
            engine::Log::Error("Reward of placement " + std::to_string(result.placement) +
                               " failed: " + e.what());
        }
    }
}

// ---- banner, shield, privacy ----

bool AdsManager::ShowBanner() {
    if (isAdsShielded()) return false;
    return service().ShowBanner();
}

void AdsManager::HideBanner() {
    service().HideBanner();
}

bool AdsManager::isAdsShielded() const {
    return service_ && service_->IsAdsShielded();
}

void AdsManager::OpenPrivacyPolicy() {
    if (privacyPolicyUrl.empty()) {
        engine::Log::Warning("AdsManager: no privacy policy address is set");
        return;
    }
    engine::Application::OpenURL(privacyPolicyUrl);
}
