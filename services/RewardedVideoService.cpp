/*
 * Simulates rewarded videos with one slot per placement: ShowRewardedVideo fills a slot with an
 * outcome and an end time, and Poll hands out the result and frees the slot. Time comes solely
 * from the `now` arguments, so both calls must use the same clock. A slot stays busy until a Poll
 * at or after its end, even when the outcome is Unavailable.
 */
#include "services/RewardedVideoService.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"

const char* VideoOutcomeName(VideoOutcome outcome) {
    switch (outcome) {
        case VideoOutcome::Watched:
            return "watched";
        case VideoOutcome::Failed:
            return "failed";
        case VideoOutcome::Skipped:
            return "skipped";
        case VideoOutcome::Unavailable:
            return "unavailable";
    }
    return "unknown";
}

std::optional<VideoOutcome> ParseVideoOutcome(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for most negative values,
    // which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (VideoOutcome o :
         {VideoOutcome::Watched, VideoOutcome::Failed, VideoOutcome::Skipped, VideoOutcome::Unavailable})
        if (lower == VideoOutcomeName(o)) return o;
    return std::nullopt;
}

void LocalRewardedVideoService::ShowRewardedVideo(int placement, double now) {
    if (placement < 0 || placement >= kRewardedPlacementCount) return;
    Showing& s = showing_[static_cast<std::size_t>(placement)];
    if (s.active) return;
    s.active = true;
    // Outcome and end time are fixed here, so a later SetPolicy affects only requests made after
    // it.
    s.outcome = policy_.outcome;
    // With nothing to show the answer comes at once; otherwise after the video's length.
    s.endsAt = policy_.outcome == VideoOutcome::Unavailable ? now : now + std::max(0.0, policy_.seconds);
    s.order = nextOrder_++;
    if (policy_.outcome != VideoOutcome::Unavailable) {
        ++videosStarted_;
        engine::Log::Info("Rewarded video started for placement " + std::to_string(placement));
    }
}

bool LocalRewardedVideoService::IsShowing(int placement) const {
    if (placement < 0 || placement >= kRewardedPlacementCount) return false;
    return showing_[static_cast<std::size_t>(placement)].active;
}

std::vector<VideoResult> LocalRewardedVideoService::Poll(double now) {
    std::vector<std::pair<std::pair<double, long>, VideoResult>> ended;
    for (int p = 0; p < kRewardedPlacementCount; ++p) {
        Showing& s = showing_[static_cast<std::size_t>(p)];
        if (!s.active || s.endsAt > now) continue;
        ended.push_back({{s.endsAt, s.order}, {p, s.outcome}});
        s.active = false;
    }
    // Pairs compare by end time, then start order: (5.0, 2), (4.0, 3), (5.0, 1) come out as orders
    // 3, 1, 2.
    std::sort(ended.begin(), ended.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VideoResult> out;
    out.reserve(ended.size());
    for (const auto& e : ended) out.push_back(e.second);
    return out;
}

void LocalRewardedVideoService::ShowInterstitial() {
    ++interstitialsShown_;
    engine::Log::Info("Interstitial advert shown");
}

bool LocalRewardedVideoService::ShowBanner() {
    // Shielding also takes down a banner that was already up.
    bannerVisible_ = !shielded_;
    return bannerVisible_;
}
