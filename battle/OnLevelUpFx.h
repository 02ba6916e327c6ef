// OnLevelUpFx: the level-up effect of the main menu. Play() waits half a second, so the new level
// shows first, then plays the effect.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class OnLevelUpFx : public engine::Component {
public:
    static constexpr float kDelay = 0.5f;

    engine::Ref<engine::ParticleSystem> fx;
    engine::Vector3 startPos;  // where it stood when it first ticked

    void Start() override { startPos = transform().position(); }
    void Fields(engine::FieldVisitor& v) override;

    // The main menu, when the player's level rose.
    void Play();

private:
    engine::Routine PlayLater();
};
