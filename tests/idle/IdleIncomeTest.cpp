// Idle income: offline money for an absence (the 30-minute floor, the 8-hour cap, damaged stored
// times, an unknown clock, a running match), the triple video once per popup, the return from the
// background measured on a refreshed clock, and the money multiplier with its widget.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/SystemClock.h"
#include "engine/Time.h"
#include "idle/DataUpdateManager.h"
#include "idle/VideoMultiplier.h"
#include "menu/GUI.h"
#include "services/AdsManager.h"
#include "tests/data/DataFixture.h"

namespace {

using engine::LogCapture;
using engine::PlayerPrefs::GetString;
using engine::PlayerPrefs::HasKey;
using engine::PlayerPrefs::SetString;

// Fixed moment from which AwayFor and most tests here derive their stored times, so that absences
// come out as exact numbers.
const DateTime kNow = DateTime::FromParts(2026, 12, 24, 20, 0, 0, DateTimeKind::Local);

template <class T>
T& Widget(const std::string& name) {
    // The RectTransform goes on along with the widget because the popup moves its buttons, and the
    // tests read their anchored positions back through it.
    engine::GameObject& object = engine::GameObject::Create(name);
    object.AddComponent<engine::RectTransform>();
    return object.AddComponent<T>();
}

class IdleIncomeTest : public DataFixture {
protected:
    IdleIncomeTest() {
        loader = &MakeLoader();
        game = &Game(GameModes::Idle);
        ads = &engine::GameObject::Create("Ads").AddComponent<AdsManager>();
        // Videos end as watched, so the tests that play one can count on its reward after stepping
        // some frames.
        ads->localService()->SetPolicy({VideoOutcome::Watched, 0.1});
        // The value 0 still counts as done: it is the presence of this key that lets absences
        // count, as the test that deletes it shows.
        engine::PlayerPrefs::SetInt(StaticConstants::TutorialCompleted, 0);
        engine::PlayerPrefs::SetInt(StaticConstants::UpgradeTutorialCompleted, 1);
        SetClock(kNow);
    }
    // The flag is static and would outlive this fixture, so it is put back for whichever test runs
    // next; Start raises it again.
    ~IdleIncomeTest() override { DataLoader::initialized = false; }

    // The idle income manager with its popup and multiplier widgets, started by one frame.
    DataUpdateManager& Start() {
        engine::GameObject& object = engine::GameObject::Create("Idle");
        // The object stays inactive while its fields are filled in, so the component does not
        // start with unset references. It is activated only at the end, once the widgets exist and
        // the loader counts as initialized.
        object.SetActive(false);
        idle = &object.AddComponent<DataUpdateManager>();
        panel = &engine::GameObject::Create("OfflinePanel");
        panel->SetActive(false);
        idle->offlinePanel = panel;
        idle->offlineRewardText = &Widget<engine::Text>("Reward");
        idle->offlineX2 = &Widget<engine::Button>("X3");
        idle->objButtonOfflineOk = &Widget<engine::Button>("Ok");
        idle->videoAnim = &Widget<engine::Animator>("VideoOffer");
        idle->multiplierAnim = &Widget<engine::Animator>("MultiplierPanel");
        idle->multiplierPanelImage = &Widget<engine::Image>("MultiplierImage");
        // The order matters: GetMultiplierSpriteID gives an index into this list, 0 for x2 up to 3
        // for x5.
        idle->activeMultiplier = {{"x2"}, {"x3"}, {"x4"}, {"x5"}};
        widget = &Widget<VideoMultiplier>("Multiplier");
        widget->gameObject().SetActive(false);
        widget->popupTimeLeftText = &Widget<engine::Text>("PopupTime");
        widget->menuTimeLeftText = &Widget<engine::Text>("MenuTime");
        widget->bonusPercentageText = &Widget<engine::Text>("Percent");
        widget->menuBonusPercentageText = &Widget<engine::Text>("MenuPercent");
        widget->staticTimeText = &Widget<engine::Text>("Static");
        widget->redCircle = &engine::GameObject::Create("RedCircle");
        idle->videoMultiplier = widget;
        DataLoader::initialized = true;
        widget->gameObject().SetActive(true);
        object.SetActive(true);
        Frames(1);
        return *idle;
    }
    // Stores a last-online time that lies the given minutes before kNow, whatever the clock says
    // at that moment. A test that moves the clock must take this into account.
    static void AwayFor(double minutes) {
        SetString(StaticConstants::LastOnlineTime, kNow.AddSeconds(-minutes * 60).TicksText());
    }
    double Power() const {
        double power = 0;
        for (const HeroData& hero : DataLoader::playerData.heroData)
            power += loader->GetHeroPower(hero.heroType);
        return power;
    }
    // The expected payout for an absence: seconds times the summed hero power times the gold
    // constant, worked out in double, narrowed to float and then floored. The tests narrow the
    // money difference to float too, so that both sides carry the same rounding and can be
    // compared for equality.
    float Payout(double seconds) const {
        return std::floor(
            static_cast<float>(seconds * Power() * static_cast<double>(StaticConstants::OfflineGoldConst)));
    }
    // A reference to a destroyed or unset text gives a visible marker, so a test fails with a
    // readable message instead of dereferencing nothing.
    std::string Text(const engine::Ref<engine::Text>& t) const { return t ? t->text : "<none>"; }

    DataLoader* loader = nullptr;
    GameManager* game = nullptr;
    AdsManager* ads = nullptr;
    DataUpdateManager* idle = nullptr;
    VideoMultiplier* widget = nullptr;
    engine::GameObject* panel = nullptr;
};

TEST_F(IdleIncomeTest, AnAbsenceOverHalfAnHourPaysUpToEightHours) {
    const struct {
        double minutes;
        double paidSeconds;  // 0: nothing paid
    } cases[] = {{29, 0}, {30, 0}, {31, 31 * 60}, {480, 480 * 60}, {600, 480 * 60}};
    // The manager starts before any absence is stored, so the cases below measure only their own
    // call of UpdateOfflineMoney.
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        const double before = DataLoader::playerData.money;
        AwayFor(c.minutes);
        LogCapture log;
        idle->UpdateOfflineMoney();
        const float paid = static_cast<float>(DataLoader::playerData.money - before);
        // The floor is a threshold and not a deduction: 30 minutes pay nothing, 31 minutes pay the
        // full 1860 seconds, and 600 minutes pay 28800 seconds, the same as 480.
        EXPECT_EQ(paid, c.paidSeconds > 0 ? Payout(c.paidSeconds) : 0.0f);
        EXPECT_EQ(panel->activeSelf(), c.paidSeconds > 0);
        if (c.paidSeconds > 0) {
            EXPECT_EQ(Text(idle->offlineRewardText), std::to_string(static_cast<long long>(paid)));
        }
        // The message appears only when the cap really cuts something off; exactly 480 minutes
        // passes without it.
        EXPECT_EQ(log.Contains("Minutes > 480"), c.minutes > 480);
        // Paid or not, the check ends with the time stored, so the absence counts once.
        EXPECT_EQ(GetString(StaticConstants::LastOnlineTime), kNow.TicksText());
        // The popup is closed by hand, or a case that pays nothing would find it still open from
        // the one before.
        panel->SetActive(false);
    }
}

TEST_F(IdleIncomeTest, StoredTimesThatAreNoMomentOrLieAheadCountAsNoAbsence) {
    Start();
    // In turn: no number, a negative one, digits followed by letters, a number too large for 64
    // bits, a time three hours ahead, and an empty text.
    for (const std::string& stored :
         {std::string("not ticks"), std::string("-600000000"), std::string("12ab"),
          std::string("99999999999999999999"), kNow.AddSeconds(3 * 3600).TicksText(), std::string("")}) {
        SCOPED_TRACE(stored);
        SetString(StaticConstants::LastOnlineTime, stored);
        EXPECT_EQ(idle->LoadOfflineTime(), 0);
    }
    AwayFor(45);
    EXPECT_DOUBLE_EQ(idle->LoadOfflineTime(), 45 * 60);
    // Without the first tutorial done, nothing counts.
    engine::PlayerPrefs::DeleteKey(StaticConstants::TutorialCompleted);
    // The 45 minutes are still stored, so the deleted key alone turns the result to 0.
    EXPECT_EQ(idle->LoadOfflineTime(), 0);
}

TEST_F(IdleIncomeTest, AnUnknownClockPaysNothingAndKeepsTheAbsenceForLater) {
    AwayFor(120);
    const std::string stored = GetString(StaticConstants::LastOnlineTime);
    TimeManager::gotDateTime = false;
    TimeManager::currentTime = DateTime::MinValue();
    const double before = DataLoader::playerData.money;
    Start();
    // Saving while the clock is unknown must leave the stored time alone. Writing the minimum time
    // over it would lose the two hours that are to be paid later.
    idle->SaveOfflineTime();
    EXPECT_EQ(DataLoader::playerData.money, before);
    EXPECT_EQ(GetString(StaticConstants::LastOnlineTime), stored);
    // The clock comes back (the connection returned): the two hours are paid then.
    SetClock(kNow);
    idle->UpdateAfterConnect();
    EXPECT_EQ(static_cast<float>(DataLoader::playerData.money - before), Payout(120 * 60));
}

TEST_F(IdleIncomeTest, TimeSpentInAMatchIsNeverPaidAsAnAbsence) {
    // Five minutes is below the floor, so the start itself pays nothing and cannot blur the
    // comparison.
    AwayFor(5);
    Start();
    game->currentGameMode = GameModes::GamePlay;
    Frames(1);
    EXPECT_EQ(GetString(StaticConstants::LastOnlineTime), kNow.TicksText());
    // An hour of play later the match ends and the menu measures again: nothing to pay.
    SetClock(kNow.AddSeconds(3600));
    // This frame runs in the match with the clock an hour on. If the menu then still measured from
    // the old stored time, the 60 minutes would pass the floor and be paid.
    Frames(1);
    const double before = DataLoader::playerData.money;
    game->currentGameMode = GameModes::Idle;
    Frames(2);
    EXPECT_EQ(DataLoader::playerData.money, before);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(IdleIncomeTest, TheTripleVideoAddsTwiceThePayoutOncePerPopup) {
    AwayFor(60);
    // Taken before Start, which already pays the plain amount; the video adds two more, and that
    // makes the three payouts expected below.
    const double before = DataLoader::playerData.money;
    Start();
    const float payout = Payout(3600);
    ASSERT_GT(payout, 0);
    ASSERT_TRUE(panel->activeSelf());
    // While the video offer stands, the two buttons sit side by side at 200 and -200; once it is
    // used up, the remaining one moves to the middle.
    EXPECT_EQ(idle->offlineX2->GetComponent<engine::RectTransform>()->anchoredPosition().x, 200);
    EXPECT_EQ(idle->objButtonOfflineOk->GetComponent<engine::RectTransform>()->anchoredPosition().x, -200);
    // The second press must add nothing. Each press gets 60 frames, so that a video has time to
    // finish and pay before the next.
    for (int press = 0; press < 2; ++press) {
        idle->offlineX2->Press();
        Frames(60);
    }
    EXPECT_EQ(static_cast<float>(DataLoader::playerData.money - before), 3 * payout);
    EXPECT_EQ(Text(idle->offlineRewardText), std::to_string(static_cast<long long>(3 * payout)));
    EXPECT_FALSE(idle->offlineX2->gameObject().activeSelf());
    EXPECT_EQ(idle->objButtonOfflineOk->GetComponent<engine::RectTransform>()->anchoredPosition().x, 0);
}

TEST_F(IdleIncomeTest, AReturnFromTheBackgroundIsMeasuredOnARefreshedClock) {
    const DateTime left = DateTime::FromParts(2026, 12, 24, 12, 0, 0, DateTimeKind::Utc);
    engine::SystemClock::StartAt(left.ToUnixNanoseconds());
    // The idle income manager hears the return before the clock does.
    Start();
    engine::GameObject::Create("Clock").AddComponent<TimeManager>();
    Frames(2);
    engine::Application::NotifyPause(true);
    const std::string stored = GetString(StaticConstants::LastOnlineTime);
    ASSERT_FALSE(stored.empty());
    const double before = DataLoader::playerData.money;
    // The clock jumps two hours while the game is paused. No frame runs before the money is read,
    // so the return itself must refresh the time; with the old one the absence would be almost
    // nothing.
    engine::SystemClock::StartAt(left.AddSeconds(2 * 3600).ToUnixNanoseconds());
    engine::Application::NotifyPause(false);
    const float paid = static_cast<float>(DataLoader::playerData.money - before);
    // The clock also runs during the frames stepped before the pause, so the result may differ by
    // up to two seconds' worth of payout.
    EXPECT_NEAR(paid, Payout(2 * 3600), Payout(2));
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(IdleIncomeTest, WithoutANetworkTheMenuBlocksTheGameUntilItComesBack) {
    StaticConstants::NeedInternetConnection = true;
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    GUI& menu = engine::GameObject::Create("Menu").AddComponent<GUI>();
    menu.noInternetPanel = &engine::GameObject::Create("NoInternet");
    menu.noInternetPanel->SetActive(false);
    Start();
    // The first check comes after six game seconds.
    Frames(6 * 60 + 2);
    EXPECT_TRUE(menu.noInternetPanel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Two hours without a network are paid once it is back, on a clock refreshed by the menu.
    AwayFor(120);
    const double before = DataLoader::playerData.money;
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Time scale is 0 at this point, so the check that finds the network again cannot depend on
    // game time. 70 frames are a little over one real second.
    Frames(70);
    EXPECT_FALSE(menu.noInternetPanel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(static_cast<float>(DataLoader::playerData.money - before), Payout(120 * 60));
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

// --- the multiplier --------------------------------------------------------------------------------

TEST_F(IdleIncomeTest, ASecondVideoKeepsTwoAndAddsSixHours) {
    Start();
    EXPECT_EQ(loader->moneyMultiplier, 1);
    EXPECT_EQ(Text(widget->popupTimeLeftText), "00:00:00");
    EXPECT_TRUE(widget->redCircle->activeSelf());
    EXPECT_EQ(Text(widget->bonusPercentageText), "+0%");
    widget->Reward();
    Frames(60);
    EXPECT_EQ(loader->moneyMultiplier, 2);
    EXPECT_EQ(loader->GetMultiplierTime().TotalHours(), 6);
    EXPECT_FALSE(widget->redCircle->activeSelf());
    EXPECT_EQ(Text(widget->bonusPercentageText), "+100%");
    widget->Reward();
    Frames(60);
    EXPECT_EQ(loader->moneyMultiplier, 2);
    // The new six hours are added to the end of the running bonus instead of restarting it, and
    // the multiplier does not rise to 3.
    EXPECT_EQ(loader->GetMultiplierTime().TotalHours(), 12);
    // The shown time counts up to the new end, 18 minutes a frame.
    Frames(30);
    // The climb from 6 to 12 hours is 360 minutes, which takes 20 frames at that pace, so 30 are
    // enough.
    EXPECT_EQ(Text(widget->popupTimeLeftText), "12:00:00");
}

TEST_F(IdleIncomeTest, AStoredMultiplierIsClampedAndEndsWithItsTime) {
    const struct {
        int stored;
        int multiplier;
        const char* sprite;
    } cases[] = {{3, 3, "x3"}, {5, 5, "x5"}, {9, 5, "x5"}, {0, 1, ""}, {-4, 1, ""}};
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        LogCapture log;
        // Cleared for each case, because a multiplier of 1 sets no sprite and would otherwise show
        // the x5 left by the case before.
        idle->multiplierPanelImage->sprite = {};
        engine::PlayerPrefs::SetInt(StaticConstants::MultiplierKey, c.stored);
        // Each case gets an end two seconds past kNow, short enough to see the bonus both running
        // and over.
        SetString(StaticConstants::DailyMultiplierTime, kNow.AddSeconds(2).TicksText());
        idle->UpdateMoneyMultiplier();
        Frames(2);
        EXPECT_EQ(loader->moneyMultiplier, c.multiplier);
        EXPECT_EQ(idle->multiplierPanelImage->sprite.name, c.sprite);
        widget->UpdatePercentage();
        // The widget tells only whether a bonus runs: a multiplier of 5 also reads +100%.
        EXPECT_EQ(Text(widget->menuBonusPercentageText), c.multiplier >= 2 ? "+100%" : "+0%");
        // Two game seconds later it has run out.
        Frames(200);
        EXPECT_EQ(loader->moneyMultiplier, 1);
        // The stored value falls back to 1 as well, so a later read cannot bring the ended bonus
        // back.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(StaticConstants::MultiplierKey), 1);
        EXPECT_EQ(Text(widget->popupTimeLeftText), "00:00:00");
        EXPECT_TRUE(widget->redCircle->activeSelf());
    }
}

TEST(MultiplierTextsTest, SpritesTimesAndTheirText) {
    LogCapture log;
    // From 2 to 5 the index is the multiplier less 2. Both 1 and the out-of-range 6 fall back to
    // 0, and the 6 is logged.
    for (auto [multiplier, sprite] : {std::pair{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 0}})
        EXPECT_EQ(DataUpdateManager::GetMultiplierSpriteID(multiplier), sprite) << multiplier;
    EXPECT_TRUE(log.Contains("Something wrong in multiplier sprites. Multiplier: 6"));

    // Hours may pass 24, as stacked videos can need: 25:00:01 is 90001 seconds.
    EXPECT_EQ(DataUpdateManager::GetTimeSpan("25:00:01").TotalSeconds(), 25 * 3600 + 1);
    EXPECT_EQ(DataUpdateManager::GetTimeSpan("00:00:00").ticks, 0);
    // Too few or too many fields, letters, 61 minutes, a negative hour and an hour count too large
    // to hold each give a zero span.
    for (const char* bad : {"", "1:2", "a:00:00", "00:61:00", "1:2:3:4", "-1:00:00", "99999999999:00:00"})
        EXPECT_EQ(DataUpdateManager::GetTimeSpan(bad).ticks, 0) << bad;
    // 62 seconds carry into one minute and two seconds, while the 30 hours stay hours and do not
    // roll over into a day.
    EXPECT_EQ(DataUpdateManager::FormatTimeSpan(TimeSpan::FromSeconds(30 * 3600 + 62)), "30:01:02");
}

}  // namespace
