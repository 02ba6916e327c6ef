// UIPause: the pause panel's give-up button. It ends the run as a quit from the pause menu, so the
// match goes straight to its results, without the chest-tap screen or an advert.
#pragma once

#include "engine/Button.h"
#include "engine/Component.h"

class UIPause : public engine::Component {
public:
    engine::Ref<engine::Button> buttonGiveUp;

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    void GameOver();
};
