// TreeFx: a burst of leaves when a survivor brushes a tree (its trigger volume). The burst is the
// first particle effect among the tree's children; a burst still playing is not restarted.
#pragma once

#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"

class TreeFx : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> particles;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
