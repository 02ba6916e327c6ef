/*
 * Runs a loop that schedules itself: Start sets the delay and the first call, then each DoIt keeps
 * or picks a target, buffs it and books the next round. The target is remembered between rounds,
 * and its isBaffed flag decides whether a new search is needed.
 */
#include "battle/BafferSurvivor.h"

#include "data/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(BafferSurvivor);

void BafferSurvivor::Fields(engine::FieldVisitor& v) {
    SurvivorHuman::Fields(v);
    v.Field("bafDistance", bafDistance);
    v.Field("bafValue", bafValue);
    v.Field("bafDelay", bafDelay);
    v.Field("bafferFx", bafferFx);
}

void BafferSurvivor::Start() {
    SurvivorHuman::Start();
    // A level without a rate (or no table at all) keeps the template's delay rather than dividing by 0.
    if (const DataLoader* loader = DataLoader::Instance()) {
        const float rate = loader->GetHeroDamage(heroType);
        // A rate of 0.5 buffs per second gives a delay of 2 seconds.
        if (rate > 0) bafDelay = 1.0f / rate;
    }
    Invoke(kDoIt, &BafferSurvivor::DoIt, bafDelay);
}

void BafferSurvivor::DoIt() {
    SurvivorHuman* target = targetSurvivor.get();
    if (!target || target->isBaffed) FindTargetSurvivor();
    // Read again, because the search may have replaced or cleared the target.
    target = targetSurvivor.get();
    if (target && !target->isBaffed) {
        target->TakeBaf(bafValue);
        if (engine::ParticleSystem* fx = bafferFx.get()) fx->Play();
        if (SoundManager* sound = SoundManager::Instance) sound->PlayBuffSound();
        Invoke(kRotateForward, &SurvivorHuman::RotateForward, kFaceTime);
    } else {
        RotateForward();
    }
    // Booked outside the branches, so a round with nobody to buff does not end the loop. The delay
    // is read anew each time, so an upgrade counts from the next booking.
    Invoke(kDoIt, &BafferSurvivor::DoIt, bafDelay);
}

void BafferSurvivor::FindTargetSurvivor() {
    targetSurvivor.Reset();
    const engine::Vector3 at = transform().position();
    float best = 0;
    for (SurvivorHuman* other : OtherSurvivors()) {
        if (other->heroType == HeroType::MEDIC || other->heroType == HeroType::COOK || other->isBaffed)
            continue;
        const float distance = engine::Vector3::Distance(at, other->transform().position());
        if (distance > bafDistance) continue;
        // An empty target accepts the first candidate, so the starting value of best does not
        // matter. With a reach of 4 and distances 3, 5 and 2, it takes 3, skips 5 and ends on 2.
        if (!targetSurvivor || distance < best) {
            targetSurvivor = other;
            best = distance;
            targetRotation = &other->transform();
        }
    }
}
