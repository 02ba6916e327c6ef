// Rewarded videos through the local provider for each outcome policy, the latest-request rule,
// interstitial pacing, and the banner, shield and privacy operations.
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/AdsManager.h"
#include "tests/services/ServiceFixture.h"

namespace {

// Stands for the screen that asked for a video.
struct RequestingScreen : engine::Component {};

// Fixture for the rewarded-video, interstitial and banner tests. The world owns the manager's
// object and `ads` only points at it. Video time passes only through Frames, at 1/60 s a step, so
// every wait below is a frame count: a video of 1.0 s lasts 60 frames.
class AdsManagerTest : public ServiceFixture {
protected:
    // The base class has already built the world when this body runs, which Create needs. The one
    // frame gives the new component a tick before a test uses it.
    AdsManagerTest() {
        ads = &engine::GameObject::Create("Ads").AddComponent<AdsManager>();
        Frames(1);
    }
    // Decides how videos end and how long they take. Call it before the request it is meant for.
    void Policy(VideoOutcome outcome, double seconds) { ads->localService()->SetPolicy({outcome, seconds}); }

    AdsManager* ads = nullptr;
};

// All four cases share one manager and one placement, so each must leave placement 4 idle for the
// next.
TEST_F(AdsManagerTest, EachOutcomePolicyRewardsOnlyAWatchedVideoOnceAfterItsLength) {
    struct Case {
        VideoOutcome outcome;
        int rewards;
    };
    for (Case c : {Case{VideoOutcome::Watched, 1}, Case{VideoOutcome::Failed, 0},
                   Case{VideoOutcome::Skipped, 0}, Case{VideoOutcome::Unavailable, 0}}) {
        SCOPED_TRACE(VideoOutcomeName(c.outcome));
        Policy(c.outcome, 1.0);
        // Even when no video is available the request below is still made, and it must pass
        // without a reward.
        EXPECT_EQ(ads->IsRewardedVideoAvailable(), c.outcome != VideoOutcome::Unavailable);
        int rewards = 0;
        ads->ShowRewardedVideo(4, [&] { ++rewards; });
        EXPECT_EQ(rewards, 0);  // never inside the request
        Frames(30);             // half the video
        EXPECT_EQ(rewards, 0);
        // 30 + 40 = 70 frames, ten past the end of a 60-frame video.
        Frames(40);
        EXPECT_EQ(rewards, c.rewards);
        Frames(120);
        EXPECT_EQ(rewards, c.rewards);  // once per watched video
        EXPECT_FALSE(ads->service().IsShowing(4));
    }
}

TEST_F(AdsManagerTest, VideoOfNoLengthRewardsInTheFrameLoopNotInTheRequest) {
    Policy(VideoOutcome::Watched, 0.0);
    bool inRequest = false, rewardedInRequest = false;
    int rewards = 0;
    inRequest = true;
    ads->ShowRewardedVideo(0, [&] {
        // Copies the flag at the moment of the reward. The flag is true only while
        // ShowRewardedVideo is running, so a reward given inside the call would record true.
        rewardedInRequest = inRequest;
        ++rewards;
    });
    inRequest = false;
    Frames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(rewardedInRequest);
}

TEST_F(AdsManagerTest, LatestRequestPerPlacementWinsAndPlacementsAreSeparate) {
    Policy(VideoOutcome::Watched, 1.0);
    std::string got;
    ads->ShowRewardedVideo(7, [&] { got += "first "; });
    Frames(10);
    // Ten frames into the first video, this callback replaces the first one, which must then not
    // run at all.
    ads->ShowRewardedVideo(7, [&] { got += "second "; });
    ads->ShowRewardedVideo(8, [&] { got += "shop "; });
    Frames(120);
    // The string checks order as well as content: placement 7 had a ten-frame lead over placement
    // 8.
    EXPECT_EQ(got, "second shop ");
    EXPECT_EQ(ads->localService()->videosStarted(), 2);  // the repeat request joined the running video
}

TEST_F(AdsManagerTest, RewardOfAGoneScreenIsDroppedAndUnknownPlacementsRefused) {
    Policy(VideoOutcome::Watched, 0.5);
    auto& screen = engine::GameObject::Create("Results").AddComponent<RequestingScreen>();
    int rewards = 0;
    // This overload ties the reward to a component, so the callback is dropped if that component
    // is gone when the video ends.
    ads->ShowRewardedVideo(4, screen, [&] { ++rewards; });
    engine::Destroy(screen.gameObject());
    engine::LogCapture log;
    // 60 frames are 1 s, well past the 0.5 s video.
    Frames(60);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "reward dropped"));

    // The two values lie just outside the valid range, which runs from 0 to
    // kRewardedPlacementCount - 1.
    for (int placement : {-1, kRewardedPlacementCount}) {
        ads->ShowRewardedVideo(placement, [&] { ++rewards; });
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown placement " + std::to_string(placement)));
    }
    // Another second of frames shows that a refused request leaves no late reward behind.
    Frames(60);
    EXPECT_EQ(rewards, 0);
}

// The counter works as a small debt: at 0 a pacing step shows an interstitial, and at -1 the step
// shows nothing but clears the way for the next one.
TEST_F(AdsManagerTest, PacingSkipsTheFirstStepAfterAReward) {
    auto* local = ads->localService();
    ads->InterstitialPacingStep();
    EXPECT_EQ(local->interstitialsShown(), 1);
    EXPECT_EQ(ads->interstitialAdsCounter, 0);

    ads->DecreaseInterstitialCounter();
    ads->DecreaseInterstitialCounter();  // -1 stays -1
    EXPECT_EQ(ads->interstitialAdsCounter, -1);
    ads->InterstitialPacingStep();
    EXPECT_EQ(local->interstitialsShown(), 1);
    ads->InterstitialPacingStep();
    EXPECT_EQ(local->interstitialsShown(), 2);

    ads->interstitialAdsCounter = 5;  // any value but 0 stays
    ads->DecreaseInterstitialCounter();
    EXPECT_EQ(ads->interstitialAdsCounter, 5);
}

TEST_F(AdsManagerTest, BannerShieldAndPrivacyPage) {
    EXPECT_TRUE(ads->ShowBanner());
    ads->HideBanner();
    EXPECT_FALSE(ads->localService()->bannerVisible());
    // The banner could be shown a moment ago, so the refusal below comes from the shield alone.
    ads->localService()->SetAdsShielded(true);
    EXPECT_TRUE(ads->isAdsShielded());
    EXPECT_FALSE(ads->ShowBanner());

    engine::LogCapture log;
    ads->OpenPrivacyPolicy();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no privacy policy"));
    ads->privacyPolicyUrl = "https://vexlings.example/privacy";
    ads->OpenPrivacyPolicy();
    EXPECT_TRUE(log.Contains("OpenURL: https://vexlings.example/privacy"));
}

TEST(VideoOutcomeTest, NamesParseBackInAnyCase) {
    for (VideoOutcome o :
         {VideoOutcome::Watched, VideoOutcome::Failed, VideoOutcome::Skipped, VideoOutcome::Unavailable})
        EXPECT_EQ(ParseVideoOutcome(VideoOutcomeName(o)), o);
    EXPECT_EQ(ParseVideoOutcome("WATCHED"), VideoOutcome::Watched);
    // An unknown name gives a result that tests false instead of some default outcome.
    EXPECT_FALSE(ParseVideoOutcome("maybe"));
}

}  // namespace
