/*
 * Boots the game without a screen of its own and plays matches by pressing the game's buttons and
 * stepping frames. Boot takes the launch from the first scene to a standing squad and may play the
 * tutorial. A match is BeginMatch, then StepMatch until it returns false, then EndMatch;
 * ReturnToIdle leaves the results so that another can begin. The steps share running_ and ended_,
 * where an empty ended_ means the game itself ended the match. Frames go through StepFrame, which
 * chooses between the boot hook, a plain frame and a timed one.
 */
#include "flow/MatchRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <numeric>

#include "battle/CameraTarget.h"
#include "battle/CarControll.h"
#include "battle/WavesManager.h"
#include "data/DataLoader.h"
#include "data/SaveManager.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/UIDriver.h"
#include "flow/GameManager.h"
#include "flow/LoadingScene.h"
#include "flow/Tutorial.h"

namespace {

constexpr const char* kLoadingScene = "Loading";
constexpr int kFirstScene = 0;  // build index a launch starts from

// Cuts the fraction and never turns minutes into hours: 125.9 gives "2:05" and 3700 gives "61:40".
std::string Clock(double seconds) {
    const int whole = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// The loading screen has faded out and its scene is going.
bool LoadingScreenGone() {
    const LoadingScene* screen = LoadingScene::instance;
    // No loading screen at all also counts as gone, so this alone does not prove that a launch got
    // through; Boot asks for the squad and the data holder as well.
    return !screen || screen->faded;
}

bool SquadStands() {
    const GameManager* game = GameManager::instance;
    return game && !game->survivors.empty();
}

}  // namespace

MatchRunner::MatchRunner(RunnerOptions options) : options_(std::move(options)) {}

MatchRunner::~MatchRunner() {
    // The loop was built on the world, so it goes first. The store is flushed last, to include
    // what is saved while the world comes down.
    loop_.reset();
    world_.reset();
    engine::PlayerPrefs::Flush();
}

bool MatchRunner::Boot() {
    // A directory given in the options wins; otherwise the cache goes in a folder under the
    // persistent data path. With neither, the name stays empty.
    std::string cache = options_.cacheDirectory;
    if (cache.empty() && !engine::Application::persistentDataPath().empty())
        cache = (std::filesystem::path(engine::Application::persistentDataPath()) / kCacheFolder).string();
    world_ = std::make_unique<engine::World>(
        engine::WorldOptions{.seed = options_.seed, .navigation = {.cacheDirectory = std::move(cache)}});
    loop_ = std::make_unique<engine::HeadlessLoop>(*world_,
                                                   engine::HeadlessOptions{.realTime = options_.realTime});
    // This flag is static and outlives a world. Left set by an earlier one, it would satisfy the
    // wait for the main menu too early.
    DataLoader::initialized = false;
    // As on a phone, a save never holds up a frame: the store writes on its own thread.
    engine::PlayerPrefs::Current().WriteInBackground(true);
    // The launch's frames go through the boot hook until the squad stands (or the boot gives up).
    struct BootFrames {
        // Refers to booting_, which is set as the guard is made; the destructor clears it on every
        // way out, the early failures included.
        bool& on;
        ~BootFrames() { on = false; }
    } bootFrames{booting_ = true};
    // A launch: the notice scene, the pre-loader, the loading scene, the main scene on top of it.
    if (engine::SceneManager::SceneNameAt(kFirstScene).empty() ||
        !engine::SceneManager::LoadScene(kFirstScene)) {
        Print("The game did not start: no scene at build index " + std::to_string(kFirstScene) + ".");
        return false;
    }
    const double launched = engine::Time::unscaledTimeAsDouble();
    // One frame, so that the first scene has run before its notice button is looked for.
    RunFor(0);
    if (engine::UIDriver::CanPress(ScreenPilot::kNoticeAccept) && options_.acceptNotice) {
        Print("First launch: the notice is shown; accepting it.");
        // The driver is given RunFor as its way to let time pass, so frames during the press also
        // go through StepFrame and the boot hook.
        engine::UIDriver hands([this](double seconds) { RunFor(seconds); });
        if (!hands.Press(ScreenPilot::kNoticeAccept)) {
            Print("The game did not start: " + hands.error() + ".");
            return false;
        }
    } else if (engine::UIDriver::CanPress(ScreenPilot::kNoticeAccept)) {
        Print("First launch: the notice is shown, for the player to accept.");
        // There is no time limit, since a person may take as long as they like; only the button
        // going away or the game quitting ends the wait. The test after it tells the two apart.
        RunUntil([] { return !engine::UIDriver::CanPress(ScreenPilot::kNoticeAccept); },
                 std::numeric_limits<double>::infinity());
        if (world_->quitting()) {
            Print("The game was closed at the notice.");
            return false;
        }
    }
    // A start-up error ends this wait as well, so it is reported below in its own words and not as
    // a timeout.
    if (!RunUntil([] { return DataLoader::Instance() != nullptr || !DataLoader::startupError.empty(); },
                  kBootLimit)) {
        Print("The game did not start: the loading scene \"" + std::string(kLoadingScene) +
              "\" did not come up.");
        return false;
    }
    Print("Loading screen up after " + Clock(engine::Time::unscaledTimeAsDouble() - launched) + ".");
    if (!DataLoader::startupError.empty()) {
        Print("The game did not start: " + DataLoader::startupError + ".");
        return false;
    }
    if (!RunUntil([] { return SquadStands() && DataLoader::initialized && LoadingScreenGone(); },
                  kBootLimit)) {
        Print("The game did not start: " +
              std::string(!SquadStands() ? "no squad in the world" : "the loading screen still up") +
              " within " + std::to_string(int(kBootLimit)) + " game seconds.");
        return false;
    }
    // The world's mesh now, as part of the launch, rather than in a frame of the first match; the
    // system stays and bakes again at once whenever a world scene comes or goes.
    engine::NavMesh::Bake();
    const GameManager& game = *GameManager::instance;
    Print("Booted into world " + std::to_string(game.currentWorldNumber) + " with " +
          std::to_string(game.survivors.size()) + " survivors, player level " +
          std::to_string(DataLoader::Instance() ? DataLoader::Instance()->GetCurrentPlayerLevel() : 0) +
          ", after " + Clock(engine::Time::unscaledTimeAsDouble() - launched) + ".");
    // Cleared before the tutorial and not left to the guard, which acts only on return: the
    // tutorial's frames would otherwise still go to the boot hook.
    booting_ = false;
    if (game.isTutorialNow && options_.playTutorial) return PlayTutorial();
    return true;
}

bool MatchRunner::PlayTutorial() {
    Print("First run: playing the tutorial.");
    // Number 0 marks the tutorial throughout: BeginMatch presses no button for it, StepMatch
    // leaves its frames unmeasured, and EndMatch calls a normal end "finished".
    BeginMatch(0);
    while (StepMatch()) {
    }
    MatchSummary summary = EndMatch();
    summary.mode = MatchSummary::kTutorial;
    Print("Tutorial over (" + summary.ended + ") after " + Clock(summary.duration_s) + ", player level " +
          std::to_string(DataLoader::Instance() ? DataLoader::Instance()->GetCurrentPlayerLevel() : 0) + ".");
    // What the tutorial's reward left on disk, before the break on the menu spends any of it.
    if (SaveData stored; SaveManager::Load(StaticConstants::PlayerSaveDataPath(), stored))
        Print("Stored after the tutorial: experience " + std::to_string(int(stored.experience)) + ", coins " +
              std::to_string(int(stored.money)) + ".");
    tutorial_ = summary;
    // Given the stored copy, so that the upgrades bought in the break end up in tutorial_ and not
    // in the local summary.
    return ReturnToIdle(&*tutorial_);
}

// Stops at the results. ReturnToIdle has to follow before another match, and it fills in the
// upgrades and open heroes, so the text printed here has none.
MatchSummary MatchRunner::PlayMatch(int number) {
    BeginMatch(number);
    while (StepMatch()) {
    }
    MatchSummary summary = EndMatch();
    Print(summary.Describe());
    return summary;
}

// Leaves running_ true only if the match really started. Otherwise ended_ holds the reason, and
// the first StepMatch returns false without stepping a frame.
void MatchRunner::BeginMatch(int number) {
    title_ = number == 0 ? "The tutorial" : "Match " + std::to_string(number);
    ended_.clear();
    running_ = GameManager::instance != nullptr;
    if (!running_) {
        ended_ = "no game";
        return;
    }
    // The tutorial is under way from the start; every other match starts with the press of play.
    clockSeen_ = false;
    if (number > 0 && options_.arena) {
        // Before the button, because the rating to remember is the one from before the match.
        tracker_.BeginArena();
        if (!PressArena()) {
            running_ = false;
            ended_ = "no arena button";
            return;
        }
        Print(title_ + ": ranked car match.");
    } else if (number > 0) {
        if (!PressPlay()) {
            running_ = false;
            ended_ = MatchSummary::kNoPlay;
            tracker_.Begin(number, *GameManager::instance);  // an empty summary for this match
            return;
        }
        Print(title_ + ": play.");
    }
    matchStats_ = {};
    tracker_.Begin(number, *GameManager::instance);
    // Two clocks are kept: the time cap runs on unscaled time, the quiet limit and the progress
    // lines on game time. Starting lastEvent_ at now gives the first zombie the full quiet limit
    // to appear.
    startUnscaled_ = engine::Time::unscaledTimeAsDouble();
    lastEvent_ = engine::Time::timeAsDouble();
    lastKills_ = 0;
    nextProgress_ = lastEvent_ + options_.progressEvery;
}

// One frame of the match: the autopilot acts, the frame runs, the tracker looks, and only then is
// the end tested. Returns false once the match is over, with running_ cleared so that further
// calls do nothing.
bool MatchRunner::StepMatch() {
    if (!running_) return false;
    autopilot_.Tick();
    StepFrame(tracker_.number() > 0);  // the tutorial is not a match the speed figures speak of
    // Fetched again after every frame, since the frame itself may have taken the controller away.
    GameManager* game = GameManager::instance;
    if (!game || world_->quitting()) {
        ended_ = "game closed";
        running_ = false;
        return false;
    }
    tracker_.Observe(*game);
    // The match clock stops with every end of a match; a ranked match starts it once its arena is in.
    const bool clock = game->IsInvoking(GameManager::kIncreaseGameTime);
    clockSeen_ = clockSeen_ || clock;
    // In a ranked match a stopped clock means the end only after it has been seen running; before
    // that the arena is still coming in. In the other modes a stopped clock ends the match at
    // once.
    if (!clock && (clockSeen_ || game->currentGameMode != GameModes::Arena)) {
        running_ = false;
        return false;
    }
    const double now = engine::Time::timeAsDouble();
    // A living zombie or a new kill resets the quiet time, so only a stretch with neither counts
    // towards the limit.
    if (tracker_.zombiesAlive() > 0 || tracker_.killsSoFar() != lastKills_) {
        lastEvent_ = now;
        lastKills_ = tracker_.killsSoFar();
    }
    if (std::string reason = GiveUpReason(); !reason.empty()) {
        ended_ = std::move(reason);
        running_ = false;
        autopilot_.Release();
        // The pause menu's give-up; where the game offers no pause (the tutorial) it ends the run
        // the same way directly.
        if (!pilot_.GiveUp() && game->currentGameMode != GameModes::Idle) game->GameOver(true);
        return false;
    }
    if (options_.progressEvery > 0 && now >= nextProgress_) {
        Print(Progress());
        // Advances by whole steps from the start, not from now, so late frames do not add up: with
        // 30 s from 100, the lines fall due at 130, 160 and 190 even if the first came at 130.02.
        nextProgress_ += options_.progressEvery;
    }
    return true;
}

bool MatchRunner::PressPlay() {
    if (pilot_.PressPlay()) return true;
    Print(title_ + ": " + pilot_.why() + ".");
    return false;
}

bool MatchRunner::PressArena() {
    if (pilot_.PressArena()) return true;
    Print(title_ + ": " + pilot_.why() + ".");
    return false;
}

// Returns an empty string while the match may go on. With game time frozen the quiet limit cannot
// be reached, but the cap on unscaled time still is. If both are due in the same frame, the match
// counts as stuck.
std::string MatchRunner::GiveUpReason() {
    if (engine::Time::timeAsDouble() - lastEvent_ >= kQuietLimit) {
        // A guard against a real hang: a match that plays as it should never gets here.
        const std::string line = title_ + ": no zombie for " + std::to_string(int(kQuietLimit)) +
                                 " game seconds; leaving it from the pause menu.";
        engine::Log::Warning(line);
        Print(line);
        return MatchSummary::kStuck;
    }
    if (engine::Time::unscaledTimeAsDouble() - startUnscaled_ >= options_.maxMinutes * 60.0) {
        Print(title_ + ": still going at the cap of " + Clock(options_.maxMinutes * 60.0) +
              "; leaving it from the pause menu.");
        return MatchSummary::kTimeCap;
    }
    return {};
}

// Ends the match whatever the cause. An empty ended_ becomes "finished" for the tutorial and a
// fallen squad otherwise, which Finish replaces for a won ranked match. Without a controller the
// summary holds just the number, the reason and the frame cost.
MatchSummary MatchRunner::EndMatch() {
    autopilot_.Release();
    running_ = false;
    timer_.Close();
    MatchSummary summary;
    summary.number = tracker_.number();
    summary.ended = ended_.empty() ? "no game" : ended_;
    if (GameManager::instance) {
        const bool gameEndedIt = ended_.empty();
        summary = tracker_.Finish(
            *GameManager::instance,
            gameEndedIt ? (tracker_.number() == 0 ? "finished" : MatchSummary::kSquadFell) : ended_);
    }
    // Set last, because the summary from Finish replaces the whole object.
    summary.frame_ms = matchStats_.Cost();
    return summary;
}

// Leaves the results, waits for the idle squad and then takes the break on the menu. The break
// runs without a summary too; what it bought is then simply not recorded.
bool MatchRunner::ReturnToIdle(MatchSummary* summary) {
    GameManager* game = GameManager::instance;
    if (!game) return false;
    if (!pilot_.LeaveResults()) {
        Print("The results screen could not be left: " + pilot_.why() + ".");
        return false;
    }
    // SquadStands comes first because it also checks the controller, which the second half uses
    // without a test.
    if (!RunUntil([] { return SquadStands() && GameManager::instance->currentGameMode == GameModes::Idle; },
                  kIdleLimit)) {
        Print("The squad did not come back to the idle world.");
        return false;
    }
    std::map<std::string, int> bought = pilot_.Break(options_.buyUpgrades);
    if (summary) {
        summary->upgrades = std::move(bought);
        summary->heroes_open = ScreenPilot::HeroesOpen();
    }
    return true;
}

void MatchRunner::RunFor(double seconds) {
    if (!world_) return;
    // Zero still means one frame. RunUntil would run none, as it checks the deadline before it
    // steps.
    if (seconds <= 0) {
        StepFrame(false);
        return;
    }
    RunUntil([] { return false; }, seconds);
}

void MatchRunner::Shutdown() {
    if (!world_) return;
    // Saved and flushed before quitting, because the store writes on its own thread and the values
    // should be on disk by then.
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Flush();
    engine::Application::Quit();
}

void MatchRunner::StepFrame(bool measured) {
    if (booting_ && options_.bootFrame) {
        // The hook takes the place of the loop here, so advancing the game is up to it. Returning
        // false asks to quit, which RunUntil notices before its next frame.
        if (!options_.bootFrame()) engine::Application::Quit();
        return;
    }
    if (!measured) {
        timer_.Close();
        loop_->RunFrames(1);
        return;
    }
    // The timed function returns the game seconds the frame advanced, taken as the difference of
    // the game clock around it.
    timer_.Time([this] {
        const double before = engine::Time::timeAsDouble();
        loop_->RunFrames(1);
        return engine::Time::timeAsDouble() - before;
    });
}

void MatchRunner::ClearStats() {
    stats_ = {};
    matchStats_ = {};
    timer_.Drop();
}

// Tests done() before the first frame, so a condition that already holds costs none. At the
// deadline or on quitting it asks once more, and false means the condition still did not hold.
bool MatchRunner::RunUntil(const std::function<bool()>& done, double seconds) {
    const double until = engine::Time::unscaledTimeAsDouble() + seconds;
    while (!done()) {
        if (world_->quitting() || engine::Time::unscaledTimeAsDouble() >= until) return done();
        StepFrame(false);
    }
    return true;
}

void MatchRunner::Print(const std::string& line) const {
    if (options_.print) options_.print(line);
}

// Needs a live controller; StepMatch calls it only after checking for one. Tutorial and car
// details are added when they apply.
std::string MatchRunner::Progress() const {
    const GameManager& game = *GameManager::instance;
    // Shows -1 when there is no waves manager.
    const int wave = engine::InstanceOr(WavesManager::instance, &WavesManager::currentWave, -1);
    char text[160];
    std::snprintf(text, sizeof text, "  %6s  wave %3d  points %6.0f  zombies %3d  survivors %2zu  kills %4d",
                  Clock(engine::Time::timeAsDouble() - tracker_.startTime()).c_str(), wave,
                  double(game.Points), tracker_.zombiesAlive(), game.survivors.size(), tracker_.killsSoFar());
    std::string line = text;
    if (const Tutorial* tutorial = Tutorial::instance) {
        // The camera target stands in for the squad's position, and only x and z are printed.
        // Without a target the origin is shown.
        const engine::Vector3 squad =
            game.cameraTarget ? game.cameraTarget->transform().position() : engine::Vector3{};
        char stage[160];
        std::snprintf(stage, sizeof stage, "  tutorial stage %d, walked %.1f, squad (%.1f, %.1f), cages %d%s",
                      tutorial->tutorialStage, double(tutorial->movedDistance), double(squad.x),
                      double(squad.z), game.newSurvivorsLeft, tutorial->hintUp() ? ", hint up" : "");
        line += stage;
    }
    if (const CarControll* car = CarControll::instance; car && game.currentGameMode == GameModes::Arena) {
        const engine::Vector3 at = car->transform().position();
        const engine::Vector3 squad =
            game.cameraTarget ? game.cameraTarget->transform().position() : engine::Vector3{};
        char carText[160];
        std::snprintf(carText, sizeof carText,
                      "  squad (%.0f, %.0f) carrying %d  car fuel %d/%d at (%.0f, %.0f)%s%s", double(squad.x),
                      double(squad.z), CarControll::countGasInHands, car->fuel, car->fuelCapacity,
                      double(at.x), double(at.z), car->canDrive ? " driving" : "",
                      car->nearSurvivors ? " with the squad" : "");
        line += carText;
        if (const engine::Transform* stop = car->targetPoint.get()) line += " to " + stop->gameObject().name;
    }
    return line;
}
