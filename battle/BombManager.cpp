/*
 * Runs bombardments as a chain of named delayed calls, with a coroutine for each volley. DropBomb
 * starts a volley and then schedules its own next call, comparing the clock with
 * startBombardmentTime to tell whether the bombardment is over. Scheduled volleys and single
 * strikes share one routine body and the name kVolley, which is the name StopIt stops.
 */
#include "battle/BombManager.h"

#include <algorithm>

#include "battle/CameraTarget.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

VEXLINGS_COMPONENT(BombManager);

using engine::Vector3;

void BombManager::Fields(engine::FieldVisitor& v) {
    v.Field("bombardmentWarningUI", bombardmentWarningUI);
    v.Field("dropPlace", dropPlace);
    v.Field("cameraTarget", cameraTarget);
    v.Field("dropDistance", dropDistance);
    v.Field("oneTime", oneTime);
    v.Field("bombardmentDelay", bombardmentDelay);
    v.Field("bombardmentTime", bombardmentTime);
    v.Field("dropDelay", dropDelay);
    v.Field("delayInOneDrop", delayInOneDrop);
    v.Field("minCountBombs", minCountBombs);
    v.Field("maxCountBombs", maxCountBombs);
    v.Field("dropAbilityDistance", dropAbilityDistance);
    v.Field("minAbilityCountBombs", minAbilityCountBombs);
    v.Field("maxAbilityCountBombs", maxAbilityCountBombs);
}

void BombManager::Awake() {
    ClaimInstance(instance);
    if (!dropPlace) engine::Log::Error("BombManager on " + gameObject().name + ": no target marker template");
}

void BombManager::Start() {
    if (!cameraTarget) {
        if (CameraTarget* centre = engine::FindObjectOfType<CameraTarget>(true))
            cameraTarget = &centre->transform();
    }
}

Vector3 BombManager::Centre() const {
    // Without a squad centre the strikes fall round the world origin.
    return cameraTarget ? cameraTarget->position() : Vector3{};
}

void BombManager::SetWarningShown(bool shown) {
    if (engine::GameObject* banner = bombardmentWarningUI.get()) banner->SetActive(shown);
}

void BombManager::StartGame() {
    // This is the moment the first DropBomb is due, not the current time, so the elapsed time
    // starts near 0 there.
    startBombardmentTime = engine::Time::time() + bombardmentDelay;
    // Drops a call still pending from an earlier start, which would otherwise run a second chain
    // beside the new one.
    CancelInvoke(kDropBomb);
    Invoke(kDropBomb, &BombManager::DropBomb, bombardmentDelay);
    SetWarningShown(false);
}

void BombManager::DropBomb() {
    // The centre is read once per volley, so the markers stay round that spot even if the squad
    // moves on. The volley starts before the time check, so the closing call drops bombs too: with
    // the default values calls come about 0, 2, 4, 6, 8 and 10 seconds in, and the sixth ends the
    // bombardment.
    StartCoroutine(kVolley, CreateBombs(Centre()));
    const float now = engine::Time::time();
    if (now - startBombardmentTime >= bombardmentTime) {
        if (!oneTime) Invoke(kDropBomb, &BombManager::DropBomb, bombardmentDelay);
        // Matches the delay of the repeat call above, so the next bombardment also measures its
        // time from its own first volley.
        startBombardmentTime = now + bombardmentDelay;
        Invoke(kHideWarning, &BombManager::HideWarning, kWarningAfterEnd);
    } else {
        Invoke(kDropBomb, &BombManager::DropBomb, dropDelay);
        SetWarningShown(true);
    }
}

void BombManager::HideWarning() {
    SetWarningShown(false);
}

void BombManager::OneMoreBomb() {
    // The bombardment schedule is left untouched, so a strike can overlap a running volley.
    StartCoroutine(kVolley, CreateAbilityBombs(Centre()));
}

void BombManager::StopIt() {
    CancelInvoke(kDropBomb);
    CancelInvoke(kHideWarning);
    StopCoroutine(kVolley);
    SetWarningShown(false);
}

engine::Routine BombManager::CreateBombs(Vector3 position) {
    return Volley(position, minCountBombs, maxCountBombs, dropDistance);
}

engine::Routine BombManager::CreateAbilityBombs(Vector3 position) {
    return Volley(position, minAbilityCountBombs, maxAbilityCountBombs, dropAbilityDistance);
}

// The larger bound is passed plus 1 so that it can be drawn itself: bounds 1 and 3 become Range(1,
// 4), for 1, 2 or 3 markers.
engine::Routine BombManager::Volley(Vector3 position, int minCount, int maxCount, float distance) {
    const engine::GameObject* original = dropPlace.get();
    if (!original) co_return;
    // An inverted range in the content counts as its smaller bound.
    const int count = engine::Random::Range(std::min(minCount, maxCount), std::max(minCount, maxCount) + 1);
    // The height comes from the template, not from the squad centre.
    const float y = original->transform().position().y;
    for (int i = 0; i < count; ++i) {
        // The two offsets are drawn separately, so the area is a square: at distance 5 a corner
        // marker lies about 7.1 units away.
        const float u = engine::Random::Range(-distance, distance);
        const float v = engine::Random::Range(-distance, distance);
        // The template is looked up again on each pass because it may have gone during the wait.
        if (const engine::GameObject* marker = dropPlace.get())
            engine::Instantiate(*marker, {position.x + u, y, position.z + v}, marker->transform().rotation());
        co_await engine::WaitForSeconds{delayInOneDrop};
    }
}
