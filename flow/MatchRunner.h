// MatchRunner: plays the game headless, as `vexlings play` and the match benchmark do.
//
//   Boot()         a launch as a player has it: the notice scene (its notice accepted on a first
//                  launch), the pre-loader, the loading scene (service managers and the data holder,
//                  which starts up from the save record of the data directory) with the main scene
//                  loaded on top, and frames until the loading screen has faded out and the
//                  controller's squad stands. A first run boots into the tutorial, which the
//                  autopilot plays through its hints first (see PlayTutorial).
//   PlayMatch(n)   the autopilot presses play, steers until the squad falls, and the match is
//                  summed up; a match over its time cap is left from the pause menu with a clear
//                  line. So is one in which nothing has happened for kQuietLimit game seconds: a
//                  guard against a real hang, with a warning in the log.
//   ReturnToIdle() back to the idle world through the results screen (its OK button, after the
//                  doubling when a video is on offer), then the break between matches on the menu:
//                  hero announcements closed, a newly opened world entered, hero levels bought (see
//                  ScreenPilot). Formerly: (the controller's
//                  Reset); progress was saved by the end of the match.
//
// Every frame is one fixed step of the headless loop; the autopilot acts between frames. Frame
// costs (a whole frame: logic, physics and navigation) are kept for the speed report by a
// FrameTimer, which reads the CPU clock once per batch of frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/HeadlessLoop.h"
#include "engine/World.h"
#include "flow/Autopilot.h"
#include "flow/FrameTimer.h"
#include "flow/MatchReport.h"
#include "flow/ScreenPilot.h"

struct RunnerOptions {
    std::uint64_t seed = 1;
    bool realTime = false;     // frames keep pace with the wall clock
    double maxMinutes = 60;    // cap of one match, in minutes of real (unscaled) game time
    double progressEvery = 5;  // game seconds between two progress lines; 0 for none
    bool arena = false;        // ranked car matches instead of world runs
    // The autopilot buys hero levels between matches as a player would. Off, the squad stays as the
    // record has it: a squad that keeps growing towards the top level outlasts any match in the end.
    bool buyUpgrades = true;
    // A first run's tutorial is played by the autopilot at boot; off, it is left to a person.
    bool playTutorial = true;
    // A first launch's notice is accepted at boot; off, the boot waits for a person to accept it
    // (or to close the game), however long that takes.
    bool acceptNotice = true;
    // When set, the frames of the boot run through it instead of the runner's own loop: a window
    // takes the person's input, runs the frame and draws it, so the notice and the loading screen
    // are seen. False once the game is closing.
    std::function<bool()> bootFrame;
    std::function<void(const std::string&)> print;  // progress and summary lines; none when empty
    // Where baked navigation meshes are kept; empty: the data directory's kCacheFolder.
    std::string cacheDirectory;
};

class MatchRunner {
public:
    static constexpr double kBootLimit = 30;    // real game seconds each step of the launch may take
    static constexpr double kQuietLimit = 120;  // game seconds without zombies or kills: stuck
    static constexpr double kIdleLimit = 10;    // game seconds a return to the idle world may take
    static constexpr const char* kCacheFolder = "cache";

    explicit MatchRunner(RunnerOptions options);
    ~MatchRunner();

    // False (with a line saying why) when the game did not come up.
    bool Boot();
    // One match from the idle world; `number` counts from 1 (0 is the tutorial).
    MatchSummary PlayMatch(int number);
    // False when the squad did not come back.
    // With a summary, the break's upgrades and the heroes open afterwards are written into it.
    bool ReturnToIdle(MatchSummary* summary = nullptr);
    // After PlayMatch: on to the match's results screen and no further (the `ui` command's --match).
    bool ShowResults() { return pilot_.ToResults(); }
    // Runs frames for `seconds` of real (unscaled) game time; 0 runs one frame. Screens driven from
    // outside (the `ui` command) advance the game with it.
    void RunFor(double seconds);
    // Saves the preference store and lets the application quit.
    void Shutdown();

    // The same match in steps (benchmarks): press play, then one frame per StepMatch until it
    // returns false, then EndMatch for the summary.
    void BeginMatch(int number);
    bool StepMatch();
    MatchSummary EndMatch();

    // The first run's tutorial as played at boot (mode kTutorial); none on a later run.
    const std::optional<MatchSummary>& tutorial() const { return tutorial_; }
    engine::World& world() { return *world_; }
    Autopilot& autopilot() { return autopilot_; }
    const MatchTracker& tracker() const { return tracker_; }
    // Every measured frame so far (the batch under way included).
    const FrameStats& stats() {
        timer_.Close();
        return stats_;
    }
    void ClearStats();

private:
    // A first run opens in the tutorial; it is played as a match and then left for the idle world.
    bool PlayTutorial();
    // Presses play on the main menu (through its screens); false when the menu never offered it.
    bool PressPlay();
    // Enters a ranked car match from the main menu (through its screens); false when the menu never
    // offered it.
    bool PressArena();
    // Why the runner leaves the match now (the pause menu's quit), or empty to play on.
    std::string GiveUpReason();
    void StepFrame(bool measured);
    // Frames until `done` holds or `seconds` of real (unscaled) game time pass.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void Print(const std::string& line) const;
    std::string Progress() const;

    RunnerOptions options_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessLoop> loop_;
    Autopilot autopilot_;
    ScreenPilot pilot_{[this](double seconds) { RunFor(seconds); }};
    FrameStats stats_;
    FrameStats matchStats_;  // the frames of the match under way
    FrameTimer timer_{{&stats_, &matchStats_}};

    // --- the match under way ---
    MatchTracker tracker_;
    std::optional<MatchSummary> tutorial_;
    std::string title_;  // "Match 3", "The tutorial"
    std::string ended_;  // why it ended; empty while it runs or when the game ended it
    bool running_ = false;
    bool booting_ = false;      // frames go through options_.bootFrame
    bool clockSeen_ = false;    // the match clock has run (a ranked match starts it once its arena is in)
    double startUnscaled_ = 0;  // real game time at the press of play
    double lastEvent_ = 0;      // game time a zombie was last alive or killed
    int lastKills_ = 0;
    double nextProgress_ = 0;
};
