/*
 * Looks up the tree's particle effect once at start, then plays it on trigger entry if it exists
 * and is idle.
 */
#include "battle/TreeFx.h"

#include "engine/GameObject.h"

VEXLINGS_COMPONENT(TreeFx);

void TreeFx::Start() {
    particles = GetComponentInChildren<engine::ParticleSystem>(true);
}

void TreeFx::OnTriggerEnter(engine::Collider& other) {
    engine::ParticleSystem* burst = particles.get();
    if (!burst || !other.gameObject().CompareTag("Survivor") || burst->isPlaying()) return;
    burst->Play();
}
