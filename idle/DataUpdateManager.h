// DataUpdateManager: idle income. It measures the time the game was away (closed or in the
// background), pays offline money for it in a popup whose video triples it, keeps `LastOnlineTime`
// up to date, and runs the money multiplier's display and countdown. Reached as
// `DataLoader.dataUpdateManager`; lives in the main scene.
//
// Who calls it and when:
//   Start                     StartUpdate (once, also if the main menu asks first)
//   main menu                 UpdateAfterConnect on the return to the menu and when the connection
//                             comes back; the mode watch below does the same on its own
//   economy                   UpdateMoneyMultiplier after a multiplier reward
//   background / return       stores LastOnlineTime / measures the absence (the clock refreshed first)
//   quit                      saves the record and stores LastOnlineTime
//   every frame               the mode watch: while a match runs LastOnlineTime follows the clock,
//                             so time spent playing is never paid again as offline money
//
// The offline popup and the multiplier widgets are set on this component in the scene; the main menu
// shows the popup in its popup container (GameGui::ShowPopupAlone).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateTime.h"
#include "data/IdleIncome.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "flow/GameModes.h"

class VideoMultiplier;

class DataUpdateManager : public IdleIncome {
public:
    static inline DataUpdateManager* instance = nullptr;

    // --- names: routines, animator flags, placements ---
    static constexpr std::string_view kOfflineCheck = "OfflineCheck";
    static constexpr std::string_view kConnectionCheck = "ConnectionCheck";
    static constexpr std::string_view kMultiplierDisplay = "StartUpdateMoneyMultiplier";
    static constexpr std::string_view kMultiplierCountdown = "MultiplierCountdown";
    static constexpr std::string_view kOfflineTripling = "OfflineTripling";
    static constexpr const char* kIsOpened = "IsOpened";
    static constexpr int kOfflineVideoPlacement = 1;

    // --- balance and layout ---
    static constexpr double kConnectionCheckPeriod = 3;  // real seconds between two checks
    static constexpr double kConnectionFirstWait = 6;    // game seconds before the first check
    static constexpr double kOfflineLogSeconds = 30;     // absences longer than this are logged
    static constexpr float kOfflineTripleFactor = 2;     // the video adds twice the payout
    static constexpr double kTriplingWait = 0.5;
    static constexpr int kCountUpSteps = 12;
    static constexpr double kCountUpStepWait = 0.05;
    static constexpr float kCloseButtonX = -200, kTripleButtonX = 200;
    // The countdown's count-up adds this much to the shown time every frame: 18 minutes, so one
    // reward's six hours arrive in 20 frames.
    static constexpr double kCountUpSecondsPerFrame = 0.05 * (21600 / 60.0) * 60;
    static constexpr int kMinMultiplier = 1, kMaxMultiplier = 5;
    static constexpr const char* kZeroTime = "00:00:00";

    // --- state ---
    bool isPaused = false;              // the application is in the background
    bool firstUpdateCompleted = false;  // the multiplier display was set up once
    bool offlineTimeLoaded = false;     // the absence was measured since the last start or reconnection
    engine::RoutineHandle multiplierCountdown;
    // The payout of the popup now open; nullopt when none is open.
    std::optional<float> offlinePayout;

    // --- offline popup (scene) ---
    engine::Ref<engine::GameObject> offlinePanel;
    engine::Ref<engine::Text> offlineRewardText;
    engine::Ref<engine::Button> offlineX2;           // the triple button
    engine::Ref<engine::Button> objButtonOfflineOk;  // the close button
    // --- multiplier (scene) ---
    engine::Ref<engine::Animator> videoAnim;       // the video offer; flag "IsOpened"
    engine::Ref<engine::Animator> multiplierAnim;  // the running multiplier; flag "IsOpened"
    engine::Ref<engine::Image> multiplierPanelImage;
    engine::Ref<VideoMultiplier> videoMultiplier;
    // Pictures of the running multiplier: x2 (and x1), x3, x4, x5.
    std::vector<engine::Sprite> activeMultiplier;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void Fields(engine::FieldVisitor& v) override;

    void StartUpdate() override;
    void UpdateAfterConnect() override;
    void UpdateMoneyMultiplier() override;
    // Clears offlineTimeLoaded and starts the offline check.
    void UpdateOfflineMoney();
    // Seconds away since LastOnlineTime, 0 without a clock time, a usable stored time or a finished
    // tutorial. A stored time that is not whole ticks, is negative or lies ahead counts as absent.
    double LoadOfflineTime();
    // Stores LastOnlineTime = now, when the clock has a time.
    void SaveOfflineTime();
    // "H:MM:SS" with any number of hours; zero for anything else.
    static TimeSpan GetTimeSpan(std::string_view text);
    // "{0:D2}:{1:D2}:{2:D2}": total hours, minutes, seconds.
    static std::string FormatTimeSpan(TimeSpan span);
    // The offline popup: pays for the absence and offers the triple video.
    void GetOfflineMoney();
    // The sprite of the running multiplier: 1 to 5 give 0, 0, 1, 2, 3; anything else warns and gives 0.
    static int GetMultiplierSpriteID(int multiplier);

private:
    engine::Routine OfflineCheck();
    engine::Routine ConnectionCheck();
    engine::Routine StartUpdateMoneyMultiplier();
    engine::Routine Countdown(TimeSpan timeLeft);
    engine::Routine Tripling(float payout);
    engine::Routine CountUp(float from, float added);

    void StartOfflineCheck();
    void StartMultiplierDisplay();
    void ShowOfflinePopup(float payout);
    void OnOfflineVideoWatched();
    void ShowTimeLeft(TimeSpan span);
    void SetPopupTimeLeft(const std::string& text);
    void ShowRedCircle(bool shown);
    void WatchGameMode();

    bool started_ = false;
    bool tripledThisPopup_ = false;  // one triple per popup, however often the video is watched
    std::optional<GameModes> lastMode_;
    DateTime lastStoredTime_;  // the clock time the mode watch stored last
};
