/*
 * Refreshes a panel each time it is enabled, while the close button is hooked up once in Awake.
 * OnEnable only hands out arena numbers; each badge decides for itself whether it is shown.
 */
#include "arena/UIRatingGames.h"

#include "arena/ArenaManager.h"
#include "arena/UIArenaMode.h"
#include "arena/UIRatingIcon.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "services/AnalyticsManager.h"

VEXLINGS_COMPONENT(UIRatingGames);

void UIRatingGames::Fields(engine::FieldVisitor& v) {
    v.Field("leftIcon", leftIcon);
    v.Field("centerIcon", centerIcon);
    v.Field("rightIcon", rightIcon);
    v.Field("carMode", carMode);
    v.Field("buttonClose", buttonClose);
}

void UIRatingGames::Awake() {
    if (engine::Button* close = buttonClose.get())
        close->onClick.AddListener([this] { gameObject().SetActive(false); });
}

void UIRatingGames::OnEnable() {
    // In arena 1 the left badge gets 0 and hides itself. Without an ArenaManager only the centre
    // badge stays, since 2 is then out of range too.
    const int n = ArenaManager::instance ? ArenaManager::instance->GetCurrentArenaNumber() : 1;
    if (UIRatingIcon* icon = leftIcon.get()) icon->SetContent(n - 1);
    if (UIRatingIcon* icon = centerIcon.get()) icon->SetContent(n);
    if (UIRatingIcon* icon = rightIcon.get()) icon->SetContent(n + 1);
    AnalyticsManager::LogEvent("RankedGameOpened");
    if (UIArenaMode* mode = carMode.get()) mode->CheckLevel();
}
