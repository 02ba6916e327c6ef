// ScreenPilot: the autopilot's hands on the menu screens, between matches. It works the screens
// only through their widgets (by path, with engine::UIDriver), as a player does: presses play (and
// taps through the chest-tap screen and the booster hint), leaves the results screen (doubling the
// coins when a video is on offer), closes hero announcements, moves on to a world that has just
// opened, and buys hero levels it can afford, the cheapest first.
//
// The paths below are the layout's names (content/templates/ui/); they are the one place the runner
// knows them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/UIDriver.h"

class ScreenPilot {
public:
    static constexpr const char* kPlay = "MainMenu/Menu/ButtonPlay";
    static constexpr const char* kArena = "MainMenu/Menu/ButtonArena";
    static constexpr const char* kCarModePlay = "MainMenu/RatingGames/CarMode/ButtonPlay";
    static constexpr const char* kArenaResultsOk = "MainMenu/GameOver/ArenaGO/Buttons/ButtonOk";
    static constexpr const char* kArenaResultsX2 = "MainMenu/GameOver/ArenaGO/Buttons/ButtonX2";
    static constexpr const char* kChestTap = "CheckTouch/ButtonTap";
    static constexpr const char* kAbilityOk = "MainMenu/AbilityTutorial/ButtonOk";
    static constexpr const char* kPause = "MainMenu/PlayUI/ButtonPause";
    static constexpr const char* kGiveUp = "MainMenu/PauseUI/ButtonMainMenu";
    static constexpr const char* kResultsOk = "MainMenu/GameOver/GamePlayGO/Buttons/ButtonOk";
    static constexpr const char* kResultsX2 = "MainMenu/GameOver/GamePlayGO/Buttons/ButtonX2";
    static constexpr const char* kHeroOpenedOk = "MainMenu/PopUps/OpenHero/ButtonOk";
    static constexpr const char* kNextWorld = "MainMenu/Menu/ButtonNextWorld";
    static constexpr const char* kNextWorldReady = "MainMenu/Menu/NextWorldReady";
    static constexpr const char* kTutorialOk = "MainMenu/TutorialUI/Tutorial/ButtonOk";
    static constexpr const char* kNoticeAccept = "Notice/Panel/ButtonAccept";
    static constexpr const char* kHeroCells = "MainMenu/Menu/HeroList/Viewport/Content/Cell";
    static constexpr double kStepSeconds = 0.1;    // real seconds between two looks at the screens
    static constexpr double kScreenPatience = 20;  // real seconds a screen may take to come up
    static constexpr int kMaxUpgradesPerBreak = 200;

    explicit ScreenPilot(engine::UIDriver::Advance advance)
        : driver_(advance), advance_(std::move(advance)) {}

    // From the idle menu into a run. False (with why()) when the play button never came up.
    bool PressPlay();
    // Leaves the run from the pause menu (pause button, then give up). False when the game offers
    // no pause now.
    bool GiveUp();
    // From the idle menu into a ranked car match. False (with why()) when the arena button never
    // came up.
    bool PressArena();
    // From the end of a match back to the idle menu, through the results screen.
    bool LeaveResults();
    // From the end of a match to its results screen (through the chest-tap screen), staying there.
    bool ToResults();
    // The break between two matches: announcements, a new world, upgrades (unless `buyUpgrades` is
    // off). Returns the levels bought by hero kind.
    std::map<std::string, int> Break(bool buyUpgrades = true);
    // Hero kinds open now (by their kind names, in table order).
    static std::vector<std::string> HeroesOpen();

    const std::string& why() const { return why_; }

private:
    // Frames until `done` or `seconds` of real time; true when it held.
    bool WaitFor(const std::function<bool()>& done, double seconds);
    void TapThroughChest();
    void CloseAnnouncements();
    void SwitchWorld();

    engine::UIDriver driver_;
    engine::UIDriver::Advance advance_;
    std::string why_;
};
