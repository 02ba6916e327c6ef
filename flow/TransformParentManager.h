// TransformParentManager: the containers of the main scene under which spawned objects are placed,
// so a world swap or a reset can find and clear them, and the hierarchy stays readable.
// One per main scene, reached through `Instance` (set in Awake).
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class TransformParentManager : public engine::Component {
public:
    static inline TransformParentManager* Instance = nullptr;

    engine::Ref<engine::Transform> upgradePanelCams;  // hero preview cameras of the hero list
    engine::Ref<engine::Transform> heroes;            // survivors
    engine::Ref<engine::Transform> moneyBox;          // money boxes and coins
    engine::Ref<engine::Transform> zombies;
    engine::Ref<engine::Transform> bullets;
    engine::Ref<engine::Transform> fx;        // effects and floating texts
    engine::Ref<engine::Transform> bossList;  // boss entries of the wanted list

    void Awake() override;
    void Fields(engine::FieldVisitor& v) override;

    // The container, or nullptr (objects then go to the scene root) when the manager is absent.
    static engine::Transform* Heroes() { return Instance ? Instance->heroes.get() : nullptr; }
    static engine::Transform* Zombies() { return Instance ? Instance->zombies.get() : nullptr; }
    static engine::Transform* Fx() { return Instance ? Instance->fx.get() : nullptr; }
    static engine::Transform* MoneyBox() { return Instance ? Instance->moneyBox.get() : nullptr; }
    static engine::Transform* Bullets() { return Instance ? Instance->bullets.get() : nullptr; }
};
