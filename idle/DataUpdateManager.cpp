/*
 * Pays coins for the time the player was away and runs the timed coin multiplier with its labels
 * and animations. Start launches a connection check, an offline check and the multiplier display
 * as coroutines; a return from the background or from a match starts the last two again. The
 * absence is the clock's time minus the moment kept in PlayerPrefs, so that moment must be read
 * before it is overwritten. offlineTimeLoaded guards this order for the periodic save of the
 * connection check. Without a clock time no absence is measured and no moment is stored.
 */
#include "idle/DataUpdateManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "data/DataLoader.h"
#include "data/GameGui.h"
#include "data/StaticConstants.h"
#include "data/TimeManager.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "idle/VideoMultiplier.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

VEXLINGS_COMPONENT(DataUpdateManager);

namespace {

// The stored moment of a tick key; nullopt unless it is whole, in range ticks.
std::optional<DateTime> StoredMoment(const char* key) {
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::string text = engine::PlayerPrefs::GetString(key);
    std::int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12 and only the
    // end check rejects it. Empty text and values too large for 64 bits come back as errors.
    if (error != std::errc{} || end != text.data() + text.size() || ticks < 0 || ticks > DateTime::MaxTicks)
        return std::nullopt;
    return DateTime::FromTicks(ticks, DateTimeKind::Utc);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
    // Switches the game object that carries the component, so everything on that object shows or
    // hides together. An empty reference is ignored.
    if (T* c = component.get()) c->gameObject().SetActive(shown);
}

void SetFlag(const engine::Ref<engine::Animator>& animator, bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool(DataUpdateManager::kIsOpened, value);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->text = std::move(value);
}

void MoveToX(const engine::Ref<engine::Button>& button, float x) {
    engine::Button* b = button.get();
    if (!b) return;
    if (auto* rect = b->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
}

std::string WholeNumber(double value) {
    char text[32];
    // The %.0f format rounds to nearest, so 2.7 would print as 3; the floor before it makes the
    // text 2 and never shows more than was reached.
    std::snprintf(text, sizeof text, "%.0f", std::floor(value));
    return text;
}

bool ClockHasTime() {
    return TimeManager::gotDateTime;
}

}  // namespace

void DataUpdateManager::Awake() {
    ClaimInstance(instance);
    // The data holder starts up in the loading scene, before this one exists: register with it.
    DataLoader::dataUpdateManager = this;
}

void DataUpdateManager::Start() {
    StartUpdate();
}

void DataUpdateManager::Fields(engine::FieldVisitor& v) {
    v.Field("offlinePanel", offlinePanel);
    v.Field("offlineRewardText", offlineRewardText);
    v.Field("offlineX2", offlineX2);
    v.Field("objButtonOfflineOk", objButtonOfflineOk);
    v.Field("videoAnim", videoAnim);
    v.Field("multiplierAnim", multiplierAnim);
    v.Field("multiplierPanelImage", multiplierPanelImage);
    v.Field("videoMultiplier", videoMultiplier);
    v.Field("activeMultiplier", activeMultiplier);
}

void DataUpdateManager::Update() {
    WatchGameMode();
}

// While a match runs the time is stored as it passes (once a clock second), so time spent playing is
// never paid as an absence, whoever measures next; the return to the idle world measures again, as
// the menu's return does.
void DataUpdateManager::WatchGameMode() {
    const GameManager* game = GameManager::instance;
    if (!game) return;
    const GameModes mode = game->currentGameMode;
    // Update comes here every frame, but the clock value changes far less often; comparing it with
    // the last stored one avoids rewriting the same moment.
    if (mode != GameModes::Idle && ClockHasTime() && TimeManager::currentTime != lastStoredTime_) {
        SaveOfflineTime();
        lastStoredTime_ = TimeManager::currentTime;
    }
    if (lastMode_ == mode) return;
    // lastMode_ is empty on the first pass, so finding Idle then is not taken for a return; Start
    // has already dealt with the first measurement. Only a change from another mode to Idle
    // counts.
    const bool backToIdle = lastMode_ && *lastMode_ != GameModes::Idle && mode == GameModes::Idle;
    lastMode_ = mode;
    if (backToIdle) UpdateAfterConnect();
}

// --- start and reconnection ------------------------------------------------------------------------

void DataUpdateManager::StartUpdate() {
    // Makes the whole start a one-time step, so a second call cannot launch another set of
    // routines.
    if (started_) return;
    started_ = true;
    isPaused = false;
    offlineTimeLoaded = false;
    // Started before the connection test so that it runs offline as well. Without a connection the
    // other two routines wait for a later call such as UpdateAfterConnect.
    StartCoroutine(kConnectionCheck, ConnectionCheck());
    if (!StaticConstants::IsConnectedToInternet()) return;
    StartMultiplierDisplay();
    StartOfflineCheck();
}

void DataUpdateManager::UpdateAfterConnect() {
    // Holds back the periodic save in ConnectionCheck until LoadOfflineTime has read the stored
    // moment again; otherwise that save could wipe out the absence about to be measured.
    offlineTimeLoaded = false;
    StartOfflineCheck();
    StartMultiplierDisplay();
}

void DataUpdateManager::UpdateOfflineMoney() {
    offlineTimeLoaded = false;
    StartOfflineCheck();
}

void DataUpdateManager::UpdateMoneyMultiplier() {
    StartMultiplierDisplay();
}

void DataUpdateManager::StartOfflineCheck() {
    // Stopping the keyed routine first leaves at most one offline check, even if the earlier one
    // still waits for the data to load.
    StopCoroutine(kOfflineCheck);
    StartCoroutine(kOfflineCheck, OfflineCheck());
}

void DataUpdateManager::StartMultiplierDisplay() {
    // This stops only the routine that prepares the display. The countdown it launched has its own
    // handle and is stopped inside StartUpdateMoneyMultiplier.
    StopCoroutine(kMultiplierDisplay);
    StartCoroutine(kMultiplierDisplay, StartUpdateMoneyMultiplier());
}

// --- background and quit ---------------------------------------------------------------------------

void DataUpdateManager::OnApplicationPause(bool paused) {
    if (paused) {
        DataLoader::SavePlayerData();
        SaveOfflineTime();
    } else if (isPaused) {
        // Whichever of us hears the return first, the absence is measured on a refreshed clock.
        if (TimeManager* clock = TimeManager::instance) clock->RefreshOnResume();
        // Only a resume that follows a recorded pause gets here. With no connection nothing is
        // measured; NoInternetPanel takes the connection state, so false reports it as lost.
        if (StaticConstants::IsConnectedToInternet())
            UpdateAfterConnect();
        else if (GameGui* menu = DataLoader::gui.get())
            menu->NoInternetPanel(false);
    }
    // Set last, because the branch above needs the state from the previous call.
    isPaused = paused;
}

void DataUpdateManager::OnApplicationQuit() {
    DataLoader::SavePlayerData();
    SaveOfflineTime();
}

// --- offline time ----------------------------------------------------------------------------------

engine::Routine DataUpdateManager::OfflineCheck() {
    while (!DataLoader::initialized) co_await engine::WaitForSecondsRealtime{1.0};
    // Without a clock time nothing is measured and nothing stored: the absence waits for a clock.
    if (!ClockHasTime()) co_return;
    // The order matters: this reads the old moment and the save below replaces it. GetOfflineMoney
    // returns early without saving when nothing is due, so the save here also closes absences too
    // short to pay and they do not add up.
    GetOfflineMoney();
    SaveOfflineTime();
}

double DataUpdateManager::LoadOfflineTime() {
    // Set even when the result is 0: the stored moment has been considered, so the periodic save
    // may overwrite it from now on.
    offlineTimeLoaded = true;
    if (!ClockHasTime() || !engine::PlayerPrefs::HasKey(StaticConstants::TutorialCompleted)) return 0;
    const std::optional<DateTime> last = StoredMoment(StaticConstants::LastOnlineTime);
    if (!last) {
        // A missing key is normal and gives 0 silently; the warning is for a value that exists but
        // cannot be read.
        if (engine::PlayerPrefs::HasKey(StaticConstants::LastOnlineTime))
            engine::Log::Warning("LastOnlineTime is not a moment; the absence is not counted");
        return 0;
    }
    const double seconds = (TimeManager::currentTime - *last).TotalSeconds();
    // A clock now behind the stored moment gives a negative span, which counts as no absence.
    return seconds > 0 ? seconds : 0;
}

void DataUpdateManager::SaveOfflineTime() {
    // Without a clock time the older stored moment stays, so the absence can still be measured
    // later.
    if (!ClockHasTime()) return;
    engine::PlayerPrefs::SetString(StaticConstants::LastOnlineTime, TimeManager::currentTime.TicksText());
}

void DataUpdateManager::GetOfflineMoney() {
    double away = LoadOfflineTime();
    double power = 0;
    if (const DataLoader* data = DataLoader::Instance())
        for (const HeroData& hero : DataLoader::playerData.heroData)
            power += data->GetHeroPower(hero.heroType);
    // Logged before the conditions and the cap, and without the income bonus, so this figure can
    // differ from the amount paid.
    if (away > kOfflineLogSeconds)
        engine::Log::Info(
            "Offline gold: " + std::to_string(away * power * StaticConstants::OfflineGoldConst) +
            "\nSeconds: " + std::to_string(away));

    const GameManager* game = GameManager::instance;
    const GameGui* menu = DataLoader::gui.get();
    // Payment needs the idle world, a finished upgrade tutorial, strictly more than the minimum
    // minutes and no heroes waiting in the menu's queue. With no menu the queue condition is
    // dropped.
    if (!game || game->currentGameMode != GameModes::Idle ||
        !engine::PlayerPrefs::HasKey(StaticConstants::UpgradeTutorialCompleted) ||
        away / 60 <= StaticConstants::MinOfflineMinutes || (menu && menu->HasHeroesInQueue()))
        return;
    // Longer absences are cut to the limit, not refused: with a limit of 120 minutes, ten hours
    // would be paid as 7200 seconds.
    if (away / 60 > StaticConstants::MaxOfflineMinutes) {
        engine::Log::Info("Minutes > " + WholeNumber(StaticConstants::MaxOfflineMinutes));
        away = StaticConstants::MaxOfflineMinutes * 60.0;
    }
    // Seconds times summed hero power times the two factors, worked out in double and narrowed to
    // float once. The popup, the money and the tripling all use that one floored value, so their
    // figures agree.
    const double exact = away * power * static_cast<double>(StaticConstants::OfflineGoldConst) *
                         static_cast<double>(DataLoader::CoinIncomeBonus());
    const float payout = std::floor(static_cast<float>(exact));
    engine::Log::Info("Offline money: " + WholeNumber(payout) + " coins for " + WholeNumber(away) +
                      " s away");
    ShowOfflinePopup(payout);
    if (DataLoader* data = DataLoader::Instance()) data->RefreshMoney(payout, true);
    // Moves the stored moment to now as soon as the money is added, so the same absence is not
    // paid again.
    SaveOfflineTime();
}

void DataUpdateManager::ShowOfflinePopup(float payout) {
    // Kept for the video callback, which arrives later and has no other source for the amount.
    offlinePayout = payout;
    tripledThisPopup_ = false;
    // Tripling centres the OK button and hides the other one, so each new popup has to restore the
    // two-button layout.
    MoveToX(objButtonOfflineOk, kCloseButtonX);
    MoveToX(offlineX2, kTripleButtonX);
    SetShown(offlineX2, true);
    if (engine::GameObject* panel = offlinePanel.get()) {
        if (GameGui* menu = DataLoader::gui.get())
            menu->ShowPopupAlone(*panel);
        else
            panel->SetActive(true);
    }
    SetText(offlineRewardText, WholeNumber(payout));
    if (engine::Button* triple = offlineX2.get()) {
        triple->interactable = true;
        // The popup can open more than once on the same button; without this, old listeners would
        // pile up and one press would ask for several videos.
        triple->onClick.RemoveAllListeners();
        // The listeners hold a reference, not this, and look it up again at the press and once
        // more when the video ends, because the manager may be gone by then.
        engine::Ref<DataUpdateManager> self(*this);
        triple->onClick.AddListener([self] {
            AdsManager* ads = AdsManager::instance;
            DataUpdateManager* idle = self.get();
            if (!ads || !idle) return;
            ads->ShowRewardedVideo(kOfflineVideoPlacement, *idle, [self] {
                if (DataUpdateManager* m = self.get()) m->OnOfflineVideoWatched();
            });
        });
    }
}

void DataUpdateManager::OnOfflineVideoWatched() {
    // Ignores a callback with no popup payout behind it, and a second one for the same popup, so
    // the extra coins are added once per popup.
    if (!offlinePayout || tripledThisPopup_) return;
    tripledThisPopup_ = true;
    if (AdsManager* ads = AdsManager::instance) ads->DecreaseInterstitialCounter();
    StopCoroutine(kOfflineTripling);
    StartCoroutine(kOfflineTripling, Tripling(*offlinePayout));
}

engine::Routine DataUpdateManager::Tripling(float payout) {
    // The plain payout was added when the popup opened, so this is only the extra: with a factor
    // of 2, a payout of 100 ends at 300. It comes before the first wait, so stopping the routine
    // later costs only the display.
    if (DataLoader* data = DataLoader::Instance()) data->RefreshMoney(kOfflineTripleFactor * payout, true);
    co_await engine::WaitForSeconds{kTriplingWait};
    MoveToX(objButtonOfflineOk, 0);
    SetShown(offlineX2, false);
    AnalyticsManager::LogEvent("OfflileX3", {{"Money", WholeNumber(payout)}});
    co_await CountUp(payout, kOfflineTripleFactor * payout);
}

engine::Routine DataUpdateManager::CountUp(float from, float added) {
    SetText(offlineRewardText, WholeNumber(from));
    for (int i = 1; i <= kCountUpSteps; ++i) {
        co_await engine::WaitForSeconds{kCountUpStepWait};
        // Each step is computed from the start value, so rounding does not build up. With 10
        // steps, 100 plus 200 shows 120, 140 and so on up to 300.
        SetText(offlineRewardText, WholeNumber(from + std::ceil(added / kCountUpSteps * i)));
    }
}

// --- connection check ------------------------------------------------------------------------------

engine::Routine DataUpdateManager::ConnectionCheck() {
    if (!StaticConstants::NeedInternetConnection) co_return;
    co_await engine::WaitForSeconds{kConnectionFirstWait};
    for (;;) {
        if (StaticConstants::IsConnectedToInternet()) {
            // Refreshes the stored moment while online, so an exit without a pause or quit event
            // leaves one about a check period old. It waits for offlineTimeLoaded so that an
            // absence not yet measured survives.
            if (offlineTimeLoaded && ClockHasTime()) SaveOfflineTime();
            co_await engine::WaitForSecondsRealtime{kConnectionCheckPeriod};
            continue;
        }
        if (GameGui* menu = DataLoader::gui.get()) menu->NoInternetPanel(false);
        while (!StaticConstants::IsConnectedToInternet()) co_await engine::WaitForSecondsRealtime{1.0};
        if (GameGui* menu = DataLoader::gui.get()) menu->NoInternetPanel(true);
        co_await engine::WaitForSecondsRealtime{kConnectionCheckPeriod};
    }
}

// --- multiplier ------------------------------------------------------------------------------------

engine::Routine DataUpdateManager::StartUpdateMoneyMultiplier() {
    while (!DataLoader::initialized) co_await engine::NextFrame{};
    // A countdown from an earlier call would go on writing the same labels and later reset the
    // multiplier to 1, so it ends before a new one can start.
    StopCoroutine(multiplierCountdown);
    multiplierCountdown = {};
    DataLoader* data = DataLoader::Instance();
    if (!data) co_return;
    // No key means no multiplier is running. The flag and the zero label set here let a first
    // reward later be counted up visibly from zero.
    if (!engine::PlayerPrefs::HasKey(StaticConstants::DailyMultiplierTime)) {
        firstUpdateCompleted = true;
        SetFlag(videoAnim, true);
        data->moneyMultiplier = 1;
        SetPopupTimeLeft(kZeroTime);
        ShowRedCircle(true);
        co_return;
    }
    const int stored = engine::PlayerPrefs::GetInt(StaticConstants::MultiplierKey, kMinMultiplier);
    if (stored < kMinMultiplier || stored > kMaxMultiplier)
        engine::Log::Warning("Stored multiplier " + std::to_string(stored) + " is outside 1..5; clamped");
    data->moneyMultiplier = std::clamp(stored, kMinMultiplier, kMaxMultiplier);
    if (VideoMultiplier* widget = videoMultiplier.get()) {
        SetShown(widget->menuTimeLeftText, true);
        SetShown(widget->popupTimeLeftText, true);
    }
    if (ClockHasTime()) {
        multiplierCountdown = StartCoroutine(kMultiplierCountdown, Countdown(data->GetMultiplierTime()));
    } else {
        // The time left cannot be known without a clock, so the bonus is off for now; the stored
        // multiplier is not touched and a later call can bring it back.
        data->moneyMultiplier = 1;
        ShowRedCircle(true);
        SetFlag(videoAnim, true);
    }
}

engine::Routine DataUpdateManager::Countdown(TimeSpan timeLeft) {
    SetFlag(videoAnim, false);
    SetFlag(multiplierAnim, true);
    ShowRedCircle(false);
    const VideoMultiplier* widget = videoMultiplier.get();
    // The label itself is the record of what the player last saw. Empty or unreadable text gives a
    // zero span.
    TimeSpan shown = GetTimeSpan(widget && widget->popupTimeLeftText ? widget->popupTimeLeftText->text : "");
    // Skipped on the first run of the session, when there is no earlier display to grow from, and
    // when the new time is not longer than the shown one.
    if (firstUpdateCompleted && shown < timeLeft) {
        // Count the shown time up to the new end, so an added reward is seen arriving.
        while (shown < timeLeft) {
            shown = shown + TimeSpan::FromSeconds(kCountUpSecondsPerFrame);
            ShowTimeLeft(shown);
            co_await engine::NextFrame{};
        }
    }
    firstUpdateCompleted = true;
    DataLoader* data = DataLoader::Instance();
    if (data && data->moneyMultiplier == 1) {
        engine::Log::Warning("MULTIPLIER 1");
    } else if (data) {
        const int index = GetMultiplierSpriteID(data->moneyMultiplier);
        if (engine::Image* image = multiplierPanelImage.get();
            image && index < static_cast<int>(activeMultiplier.size()))
            image->sprite = activeMultiplier[static_cast<std::size_t>(index)];
        // Starting with 2.5 seconds, the passes run at 2.5, 1.5 and 0.5, so it ends after three. A
        // span already at zero or below goes straight to the closing steps.
        while (timeLeft.ticks > 0) {
            ShowTimeLeft(timeLeft);
            timeLeft = timeLeft - TimeSpan::FromSeconds(1);
            co_await engine::WaitForSeconds{1.0};
        }
    }
    ShowRedCircle(true);
    SetFlag(videoAnim, true);
    co_await engine::WaitForSeconds{0.5};
    SetFlag(multiplierAnim, false);
    SetPopupTimeLeft(kZeroTime);
    // Fetched again because the routine has waited since the last lookup and the data holder may
    // have changed.
    if ((data = DataLoader::Instance())) data->moneyMultiplier = 1;
    // The DailyMultiplierTime key is not removed here. While it exists, a later display starts
    // Countdown with multiplier 1, which takes the warning branch and ends at once.
    engine::PlayerPrefs::SetInt(StaticConstants::MultiplierKey, 1);
    if (VideoMultiplier* w = videoMultiplier.get()) w->UpdatePercentage();
}

// Maps to an index in activeMultiplier: 2 to 5 become 0 to 3, and 1 shares the first sprite. The
// list must therefore be ordered by multiplier.
int DataUpdateManager::GetMultiplierSpriteID(int multiplier) {
    switch (multiplier) {
        case 1:
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        case 5:
            return 3;
        default:
            engine::Log::Warning("Something wrong in multiplier sprites. Multiplier: " +
                                 std::to_string(multiplier));
            return 0;
    }
}

void DataUpdateManager::ShowTimeLeft(TimeSpan span) {
    const std::string text = FormatTimeSpan(span);
    if (VideoMultiplier* widget = videoMultiplier.get()) SetText(widget->menuTimeLeftText, text);
    SetPopupTimeLeft(text);
}

void DataUpdateManager::SetPopupTimeLeft(const std::string& text) {
    // Countdown reads this text back through GetTimeSpan, so it has to stay in the
    // hours:minutes:seconds form.
    if (VideoMultiplier* widget = videoMultiplier.get()) SetText(widget->popupTimeLeftText, text);
}

void DataUpdateManager::ShowRedCircle(bool shown) {
    if (VideoMultiplier* widget = videoMultiplier.get()) SetShown(widget->redCircle, shown);
}

TimeSpan DataUpdateManager::GetTimeSpan(std::string_view text) {
    std::int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The last part takes all remaining text, so a fourth group as in "1:2:3:4" leaves "3:4",
        // which fails the digit check below.
        const std::size_t colon = i < 2 ? text.find(':') : text.size();
        if (colon == std::string_view::npos) return {};
        const std::string_view digits = text.substr(0, colon);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parts[i]);
        // Minutes and seconds stop at 59, but hours may go up to 876000, since the label counts
        // total hours. Any bad part makes the whole result zero.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || parts[i] < 0 ||
            (i > 0 && parts[i] > 59) || parts[0] > 24 * 365 * 100)
            return {};
        text = i < 2 ? text.substr(colon + 1) : std::string_view{};
    }
    // For "01:02:03" this adds 3600, 120 and 3 seconds, 3723 in all.
    return {parts[0] * TimeSpan::TicksPerHour + parts[1] * TimeSpan::TicksPerMinute +
            parts[2] * TimeSpan::TicksPerSecond};
}

std::string DataUpdateManager::FormatTimeSpan(TimeSpan span) {
    // Total hours, not the hour of a day: 30 hours print as "30:00:00", and GetTimeSpan reads that
    // back unchanged. Fractions of a second are lost.
    const std::int64_t hours = span.ticks / TimeSpan::TicksPerHour;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(hours), span.Minutes(),
                  span.Seconds());
    return text;
}
