/*
 * Turns a finished match's credit into a results screen. Awake subscribes to DataLoader's credit
 * signal, whose handler passes the totals to SetGameOverMenu; that method can also be called
 * directly. The current game mode decides which screen is used.
 */
#include "menu/GameOverManager.h"

#include <string>

#include "arena/UIArenaGO.h"
#include "data/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "screens/UIGamePlayGO.h"
#include "screens/UIPresentController.h"

VEXLINGS_COMPONENT(GameOverManager);

namespace {
void SetShown(UIBaseGO* screen, bool shown) {
    if (screen) screen->gameObject().SetActive(shown);
}
}  // namespace

void GameOverManager::Awake() {
    ClaimInstance(instance);
    matchCredited_ = DataLoader::matchCredited.Connect([this](const MatchCredit& credit) {
        SetGameOverMenu(credit.coins, credit.newVexlings, credit.experience, credit.score, credit.seconds);
    });
}

void GameOverManager::OnDestroy() {
    // The handler captures `this`, so the connection must not outlive the component.
    matchCredited_.Reset();
}

void GameOverManager::Fields(engine::FieldVisitor& v) {
    v.Field("popUpRect", popUpRect);
    v.Field("presentController", presentController);
    v.Field("gamePlayGameOver", gamePlayGameOver);
    v.Field("arenaGameOver", arenaGameOver);
}

void GameOverManager::SetGameOverMenu(double newcoins, int newVexlings, int exp, std::int64_t score,
                                      int time) {
    // Set before the screen is chosen, so it is true even when an error below leaves nothing on
    // display.
    gameOverOpened = true;
    // With no GameManager the mode falls back to Idle, which ends in the error branch.
    const GameModes mode =
        engine::InstanceOr(GameManager::instance, &GameManager::currentGameMode, GameModes::Idle);

    UIBaseGO* chosen = nullptr;
    if (mode == GameModes::Arena) {
        // The other mode's screen is hidden first, so two results never overlap.
        SetShown(gamePlayGameOver.get(), false);
        chosen = arenaGameOver.get();
    } else if (mode == GameModes::GamePlay) {
        SetShown(arenaGameOver.get(), false);
        chosen = gamePlayGameOver.get();
    } else {
        engine::Log::Error("Game over wrong gamemode: " + std::string(ToString(mode)));
        return;
    }
    if (!chosen) {
        engine::Log::Error("GameOverManager: no results screen set for " + std::string(ToString(mode)));
        return;
    }
    // The screen is shown before its content is set; keep this order, as SetContent then works on
    // an active screen.
    chosen->Show();
    chosen->SetContent(newcoins, newVexlings, exp, score, time);
}
