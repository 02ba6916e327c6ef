/*
 * Works the menu screens by widget path: wait until a button can be pressed, press it through
 * driver_, then let the game run through advance_ until the screen or the game mode shows the
 * effect. PressPlay and PressArena lead into a match, ToResults and LeaveResults lead out of it,
 * and Break does the menu chores once the game is idle again. Game frames pass between looks at
 * the screens, so each condition is a lambda asked afresh at every look. A step that fails for
 * want of its first button or of the results screen leaves the reason in why_.
 */
#include "flow/ScreenPilot.h"

#include <limits>

#include "data/DataLoader.h"
#include "flow/GameManager.h"

namespace {
// Tells only that the widget is found, which is less than CanPress asks: TapThroughChest needs the
// difference, since the chest screen can be up while its button takes no press.
bool Shown(const char* path) {
    return engine::UIDriver::Find(path) != nullptr;
}
}  // namespace

// The condition is asked before any frame runs, so one that already holds costs no game time. Time
// is counted in steps of kStepSeconds: a limit of 0.5 allows five steps of 0.1, with a last look
// at the end.
bool ScreenPilot::WaitFor(const std::function<bool()>& done, double seconds) {
    for (double waited = 0; !done(); waited += kStepSeconds) {
        if (waited >= seconds) return done();
        advance_(kStepSeconds);
    }
    return true;
}

void ScreenPilot::TapThroughChest() {
    // Taps as fast as a keen player until the screen lets go (it closes a second after the bar is full).
    while (Shown(kChestTap)) {
        if (engine::UIDriver::CanPress(kChestTap)) driver_.Press(kChestTap);
        // An advance of 0 runs a single frame, so a tap can land on every frame in which the
        // button takes one.
        advance_(0);
    }
}

bool ScreenPilot::PressPlay() {
    if (Shown(kHeroOpenedOk)) CloseAnnouncements();  // a hero popup covers the menu until closed
    const auto ready = [] {
        const GameManager* game = GameManager::instance;
        // A pressable button is not enough: while a scene swap is pending the wait goes on, so
        // play is not pressed on a menu about to be replaced.
        return engine::UIDriver::CanPress(kPlay) && !(game && game->SceneSwapPending());
    };
    if (!WaitFor(ready, kScreenPatience)) {
        why_ = "the play button did not come up";
        return false;
    }
    driver_.Press(kPlay);
    TapThroughChest();
    GameManager* game = GameManager::instance;
    // Three things end this wait: the mode leaves Idle, the ability hint comes up, or patience
    // runs out. The result is ignored, so true from PressPlay means that play was pressed, not
    // that the run was seen to start.
    WaitFor([game] { return !game || game->currentGameMode != GameModes::Idle || Shown(kAbilityOk); },
            kScreenPatience);
    if (engine::UIDriver::CanPress(kAbilityOk)) driver_.Press(kAbilityOk);
    return true;
}

bool ScreenPilot::GiveUp() {
    if (!engine::UIDriver::CanPress(kPause)) return false;
    driver_.Press(kPause);
    if (!engine::UIDriver::CanPress(kGiveUp)) return false;
    return driver_.Press(kGiveUp);
}

bool ScreenPilot::PressArena() {
    if (!WaitFor([] { return engine::UIDriver::CanPress(kArena); }, kScreenPatience)) {
        why_ = "the arena button did not come up";
        return false;
    }
    driver_.Press(kArena);
    // The arena button opens the ranked-modes panel, whose car mode enters the arena.
    if (WaitFor([] { return engine::UIDriver::CanPress(kCarModePlay); }, kStepSeconds * 5))
        driver_.Press(kCarModePlay);
    GameManager* game = GameManager::instance;
    return WaitFor([game] { return !game || game->currentGameMode == GameModes::Arena; }, kScreenPatience);
}

bool ScreenPilot::ToResults() {
    auto results = [] {
        return engine::UIDriver::CanPress(kResultsOk) || engine::UIDriver::CanPress(kArenaResultsOk);
    };
    // Either the chest or the results may come first. Stopping at whichever is up lets the chest
    // be tapped away before the second wait, which accepts the OK button of both kinds of match.
    WaitFor([&results] { return Shown(kChestTap) || results(); }, kScreenPatience);
    TapThroughChest();
    if (WaitFor(results, kScreenPatience)) return true;
    why_ = "the results screen did not come up";
    return false;
}

bool ScreenPilot::LeaveResults() {
    // Already on the idle menu (a launch that came back from the tutorial, or a second call).
    GameManager* idle = GameManager::instance;
    // Idle mode alone does not prove that the menu is free, so a chest or results screen still
    // standing sends the call through the full path below.
    if (idle && idle->currentGameMode == GameModes::Idle && !Shown(kChestTap) && !Shown(kResultsOk))
        return true;
    // A ranked match ends on the arena's own results screen.
    const bool arena = idle && idle->currentGameMode == GameModes::Arena;
    const char* ok = arena ? kArenaResultsOk : kResultsOk;
    const char* x2 = arena ? kArenaResultsX2 : kResultsX2;
    auto resultsOrChest = [ok] { return Shown(kChestTap) || engine::UIDriver::CanPress(ok); };
    WaitFor(resultsOrChest, kScreenPatience);
    TapThroughChest();
    if (!WaitFor([ok] { return engine::UIDriver::CanPress(ok); }, kScreenPatience)) {
        why_ = "the results screen did not come up";
        return false;
    }
    // Doubling has to come before OK, which leaves the screen. Should the x2 button stay up past
    // the patience, OK is pressed all the same.
    if (engine::UIDriver::CanPress(x2)) {
        driver_.Press(x2);
        // The video plays, then the coins are paid a second time and the x2 button goes away.
        WaitFor([x2] { return !Shown(x2); }, kScreenPatience);
    }
    driver_.Press(ok);
    GameManager* game = GameManager::instance;
    return WaitFor([game] { return game && game->currentGameMode == GameModes::Idle; }, kScreenPatience);
}

void ScreenPilot::CloseAnnouncements() {
    // Heroes are announced one after another once the menu is idle; each popup is closed in turn.
    for (int quiet = 0; quiet < 10;) {
        if (engine::UIDriver::CanPress(kHeroOpenedOk)) {
            driver_.Press(kHeroOpenedOk);
            quiet = 0;
        } else {
            ++quiet;
        }
        advance_(kStepSeconds * 2);
    }
}

void ScreenPilot::SwitchWorld() {
    if (!Shown(kNextWorldReady) || !engine::UIDriver::CanPress(kNextWorld)) return;
    driver_.Press(kNextWorld);
    GameManager* game = GameManager::instance;
    WaitFor(
        [game] {
            // The old menu may still be standing just after the press, so the swap must be over,
            // the mode Idle and play pressable before the new world counts as entered.
            return game && !game->SceneSwapPending() && game->currentGameMode == GameModes::Idle &&
                   engine::UIDriver::CanPress(kPlay);
        },
        kScreenPatience);
}

std::map<std::string, int> ScreenPilot::Break(bool buyUpgrades) {
    std::map<std::string, int> bought;
    // Popups go first because they cover the menu, and the world is changed before the hero rows
    // are looked at.
    CloseAnnouncements();
    SwitchWorld();
    DataLoader* data = DataLoader::Instance();
    if (!data || !buyUpgrades) return bought;
    // Each pass buys one level and then looks at all rows again, since a purchase can change both
    // the prices and which buttons can be pressed. kMaxUpgradesPerBreak bounds the loop.
    for (int n = 0; n < kMaxUpgradesPerBreak; ++n) {
        // The cheapest level on offer whose coin button can be pressed.
        int best = -1;
        int bestPrice = std::numeric_limits<int>::max();
        for (std::size_t row = 0; row < data->survivors.size(); ++row) {
            const std::string button = kHeroCells + std::to_string(row) + "/ButtonUpgrade";
            if (!engine::UIDriver::CanPress(button)) continue;
            const HeroType type = data->survivors[row].heroType;
            // A hero without a record counts as level 0. The current level is the index of the
            // price to pay: level 2 pays levels[2].cost, and a level equal to the table's size has
            // nothing left to buy.
            int level = 0;
            for (const HeroData& hero : DataLoader::playerData.heroData)
                if (hero.heroType == type) level = hero.currentLevel;
            const auto& levels = data->survivors[row].levels;
            if (level < 0 || level >= static_cast<int>(levels.size())) continue;
            const int price = levels[static_cast<std::size_t>(level)].cost;
            // The strict comparison keeps the earlier row on a tie: prices 300, 120, 120 choose
            // row 1.
            if (price < bestPrice) {
                bestPrice = price;
                best = static_cast<int>(row);
            }
        }
        if (best < 0) break;
        // A press that fails ends the buying, as the next pass could pick the same row again.
        if (!driver_.Press(kHeroCells + std::to_string(best) + "/ButtonUpgrade")) break;
        ++bought[EnumName(data->survivors[static_cast<std::size_t>(best)].heroType)];
    }
    return bought;
}

std::vector<std::string> ScreenPilot::HeroesOpen() {
    std::vector<std::string> open;
    DataLoader* data = DataLoader::Instance();
    if (!data) return open;
    for (const Survivors& row : data->survivors)
        for (const HeroData& hero : DataLoader::playerData.heroData)
            if (hero.heroType == row.heroType && hero.isOpened) {
                open.push_back(EnumName(row.heroType));
                // One match is enough, so a hero kind is listed once per table row even if several
                // records carry it.
                break;
            }
    return open;
}
