/*
 * Plays the referenced effect from a coroutine after a fixed delay.
 */
#include "battle/OnLevelUpFx.h"

#include "engine/Transform.h"

VEXLINGS_COMPONENT(OnLevelUpFx);

void OnLevelUpFx::Fields(engine::FieldVisitor& v) {
    v.Field("fx", fx);
}

void OnLevelUpFx::Play() {
    StartCoroutine(PlayLater());
}

engine::Routine OnLevelUpFx::PlayLater() {
    co_await engine::WaitForSeconds{kDelay};
    // Looked up after the wait, so an unset effect is simply skipped.
    if (engine::ParticleSystem* effect = fx.get()) effect->Play();
}
