/*
 * Ends the match from the pause panel, acting only while the game is in GamePlay or Arena mode.
 */
#include "menu/UIPause.h"

#include "engine/Time.h"
#include "flow/GameManager.h"

VEXLINGS_COMPONENT(UIPause);

void UIPause::Awake() {
    if (engine::Button* button = buttonGiveUp.get()) button->onClick.AddListener([this] { GameOver(); });
}

void UIPause::Fields(engine::FieldVisitor& v) {
    v.Field("buttonGiveUp", buttonGiveUp);
}

void UIPause::GameOver() {
    GameManager* game = GameManager::instance;
    if (!game || (game->currentGameMode != GameModes::GamePlay && game->currentGameMode != GameModes::Arena))
        return;
    gameObject().SetActive(false);
    // Normal time speed is restored before the game manager ends the match.
    engine::Time::SetTimeScale(1);
    game->GameOver(true);
}
