/*
 * Keeps a survivor dormant inside a cage until a squad member touches it. Start builds the
 * survivor as a child of the cage and switches off its component, collider and physics; Open
 * undoes exactly those steps, moves it to the heroes container and updates the match's counts. The
 * two share the survivor and survivorCollider references, and complete lets Open run its course
 * once.
 */
#include "battle/NewSurvivor.h"

#include "battle/SurvivorHuman.h"
#include "data/DataLoader.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "flow/TransformParentManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(NewSurvivor);

namespace {

constexpr float kHalfTurn = 180.0f;

}  // namespace

void NewSurvivor::Fields(engine::FieldVisitor& v) {
    v.Field("heroType", heroType);
    v.Field("complete", complete);
    v.Field("takeSound", takeSound);
}

void NewSurvivor::Start() {
    const DataLoader* loader = DataLoader::Instance();
    const engine::GameObject* original = loader ? loader->GetSurvivorTemplate(heroType) : nullptr;
    // On this path survivor stays unset; the cage remains and can still be opened, with nobody to
    // wake.
    if (!original) {
        engine::Log::Error("NewSurvivor " + gameObject().name + ": no survivor template for " +
                           EnumName(heroType));
        return;
    }
    engine::GameObject& made = engine::Instantiate(*original, &transform());
    made.transform().SetLocalPosition(kSurvivorPlace);
    SurvivorHuman* caged = made.GetComponent<SurvivorHuman>();
    if (!caged) {
        engine::Log::Error("NewSurvivor " + gameObject().name + ": the template of " + EnumName(heroType) +
                           " is no survivor");
        engine::Destroy(made);
        return;
    }
    // Turned in world space, so the survivor faces the same way however the cage is rotated.
    if (engine::Transform* body = caged->body.get())
        body->SetRotation(engine::Quaternion::Euler(0, kHalfTurn, 0));
    caged->SetEnabled(false);
    survivor = caged;
    survivorCollider = made.GetComponent<engine::Collider>();
    // With its collider off and its body kinematic, the survivor neither blocks the squad nor
    // falls out of place while caged.
    if (engine::Collider* collider = survivorCollider.get()) collider->SetEnabled(false);
    if (engine::Rigidbody* rigid = made.GetComponent<engine::Rigidbody>()) rigid->SetKinematic(true);
}

void NewSurvivor::OnTriggerEnter(engine::Collider& other) {
    if (complete || !other.gameObject().CompareTag(kSurvivorTag)) return;
    // The caged survivor's own collider must not open its cage.
    if (survivorCollider && &other == survivorCollider.get()) return;
    Open();
}

void NewSurvivor::Open() {
    if (complete) return;
    complete = true;
    if (SurvivorHuman* freed = survivor.get()) {
        // Reparenting has to come before the cage is destroyed, or the survivor would go with it
        // as its child.
        freed->transform().SetParent(TransformParentManager::Heroes());
        if (engine::Rigidbody* rigid = freed->GetComponent<engine::Rigidbody>()) rigid->SetKinematic(false);
        freed->SetEnabled(true);
        if (engine::Collider* collider = survivorCollider.get()) collider->SetEnabled(true);
        freed->PlayWakeUpFx();
    }
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(takeSound);
    engine::Destroy(gameObject());
    // Falls for an empty cage too, since it stands outside the survivor check.
    if (GameManager* game = GameManager::instance) game->newSurvivorsLeft -= 1;
    if (DataLoader* loader = DataLoader::Instance()) loader->AddPickedUpCount(heroType);
}
