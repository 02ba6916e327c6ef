// The advertising service behind AdsManager: rewarded videos, interstitials, banners, the
// ads-shielded flag. LocalRewardedVideoService is the one that runs on this machine: it "shows" a
// video by letting a set number of real seconds pass and then reports the outcome its policy names,
// so the headless runner, tests and a window client can all drive the game's reward paths.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a requested video ends.
enum class VideoOutcome {
    Watched,      // watched to the end: the reward is due
    Failed,       // the video could not be played
    Skipped,      // the player closed it early
    Unavailable,  // no video to show
};

const char* VideoOutcomeName(VideoOutcome outcome);
// "watched", "failed", "skipped", "unavailable" (any case); nullopt for anything else.
std::optional<VideoOutcome> ParseVideoOutcome(std::string_view text);

// Placements are numbered 0 to 10 (see AdsManager.h for who uses which).
inline constexpr int kRewardedPlacementCount = 11;

struct VideoResult {
    int placement;
    VideoOutcome outcome;
};

class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;

    virtual bool IsRewardedVideoAvailable() const = 0;
    // Starts a video for the placement at real time `now`; a video already showing for the
    // placement goes on (its result will serve the latest request).
    virtual void ShowRewardedVideo(int placement, double now) = 0;
    virtual bool IsShowing(int placement) const = 0;
    // Videos that have ended by real time `now`, in the order they ended; each is reported once.
    virtual std::vector<VideoResult> Poll(double now) = 0;

    virtual void ShowInterstitial() = 0;
    // True when a banner is on screen afterwards.
    virtual bool ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // The player is shielded from adverts (no banner, no interstitial on enable, no chest-tap screen).
    virtual bool IsAdsShielded() const = 0;
};

class LocalRewardedVideoService final : public RewardedVideoService {
public:
    struct Policy {
        VideoOutcome outcome = VideoOutcome::Watched;
        double seconds = 2.0;  // real seconds a video takes; 0 ends it at the next frame
    };

    LocalRewardedVideoService() = default;
    explicit LocalRewardedVideoService(Policy policy) : policy_(policy) {}

    void SetPolicy(Policy policy) { policy_ = policy; }
    const Policy& policy() const { return policy_; }
    void SetAdsShielded(bool shielded) { shielded_ = shielded; }

    bool IsRewardedVideoAvailable() const override { return policy_.outcome != VideoOutcome::Unavailable; }
    void ShowRewardedVideo(int placement, double now) override;
    bool IsShowing(int placement) const override;
    std::vector<VideoResult> Poll(double now) override;
    void ShowInterstitial() override;
    bool ShowBanner() override;
    void HideBanner() override { bannerVisible_ = false; }
    bool IsAdsShielded() const override { return shielded_; }

    // --- what has been shown, for the runner's report and tests ---
    int videosStarted() const { return videosStarted_; }
    int interstitialsShown() const { return interstitialsShown_; }
    bool bannerVisible() const { return bannerVisible_; }

private:
    struct Showing {
        bool active = false;
        double endsAt = 0;
        VideoOutcome outcome = VideoOutcome::Watched;
        long order = 0;  // start order, to report ends that fall together in request order
    };

    Policy policy_;
    bool shielded_ = false;
    std::array<Showing, kRewardedPlacementCount> showing_{};
    long nextOrder_ = 0;
    int videosStarted_ = 0;
    int interstitialsShown_ = 0;
    bool bannerVisible_ = false;
};
