// UIRatingGames: the ranked-modes panel. Whenever it is shown it sets its three league badges to
// the arena below the player's, the player's own and the one above, logs "RankedGameOpened" and
// lets the car mode check its unlock level.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
}

class UIRatingIcon;
class UIArenaMode;

class UIRatingGames : public engine::Component {
public:
    engine::Ref<UIRatingIcon> leftIcon, centerIcon, rightIcon;
    engine::Ref<UIArenaMode> carMode;
    engine::Ref<engine::Button> buttonClose;  // hides the panel

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
