// GameOverManager: the results popup controller of the main menu (held by it as `gameOverManager`).
// At the end of a match it picks the results screen for the mode that ended and hands it the totals.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

class UIPresentController;
class UIGamePlayGO;
class UIArenaGO;

class GameOverManager : public engine::Component {
public:
    static inline GameOverManager* instance = nullptr;

    // --- scene references ---
    engine::Ref<engine::RectTransform> popUpRect;  // the popup's rectangle (the results screens size it)
    engine::Ref<UIPresentController> presentController;
    engine::Ref<UIGamePlayGO> gamePlayGameOver;  // results of a normal match
    engine::Ref<UIArenaGO> arenaGameOver;        // results of an arena match

    // --- state ---
    bool gameOverOpened = false;

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // Match bookkeeping at the end of a match, and the main menu at the end of the tutorial: coins of
    // the match, survivors freed, experience, score and match seconds. Only GamePlay and Arena have a
    // results screen here; the daily boss has its own end screen.
    void SetGameOverMenu(double newcoins, int newVexlings, int exp, std::int64_t score, int time);

private:
    engine::Connection matchCredited_;  // ends with the component
};
