/*
 * Runs the first match as a chain of lessons. Prepare waits for the scene load and collects what
 * the lessons need; from then on Update calls one handler per frame according to tutorialStage,
 * from -1 (squad settling) through walking, fighting and freeing survivors to 3 (reward and end),
 * with 4 as the finished state. Entering stages 1 and 2 also starts PauseRoutine, which freezes
 * the game under a hint and counts down until the OK button opens. Continue, called by that
 * button, lifts the freeze. The two sides share pausing_, set until the countdown is over, and
 * waitingForOk_, set from the freeze until OK is accepted.
 */
#include "flow/Tutorial.h"

#include <utility>

#include <string>

#include "battle/BasePointer.h"
#include "battle/CameraTarget.h"
#include "battle/NewSurvivor.h"
#include "battle/NewSurvivorPointer.h"
#include "battle/SpawnManager.h"
#include "battle/SurvivorSpawn.h"
#include "battle/WavesManager.h"
#include "battle/ZombiesSpawn.h"
#include "data/DataLoader.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(Tutorial);

namespace {

float SquaredFromOrigin(engine::Vector3 at) {
    return at.x * at.x + at.y * at.y + at.z * at.z;
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void Tutorial::Fields(engine::FieldVisitor& v) {
    v.Field("firstMoveUI", firstMoveUI);
    v.Field("KillZombiesUI", KillZombiesUI);
    v.Field("FindSurvUI", FindSurvUI);
    v.Field("survivorPointer", survivorPointer);
    v.Field("tutorialWavePower", tutorialWavePower);
    v.Field("pauseTime", pauseTime);
    v.Field("buttonOK", buttonOK);
    v.Field("handAnim", handAnim);
}

void Tutorial::Awake() {
    ClaimInstance(instance);
}

void Tutorial::OnDestroy() {
    // A hint left up must not leave the game frozen.
    if (waitingForOk_) engine::Time::SetTimeScale(1.0f);
    if (engine::Button* ok = buttonOK.get(); ok && okListener_) ok->onClick.RemoveListener(okListener_);
}

void Tutorial::Start() {
    if (engine::Button* ok = buttonOK.get()) {
        // The listener captures a Ref and checks it at each click, so it does not depend on a bare
        // pointer to this component.
        okListener_ = ok->onClick.AddListener([ref = engine::Ref<Tutorial>(this)] {
            if (Tutorial* self = ref.get()) self->Continue();
        });
    }
    StartCoroutine(kPrepare, Prepare());
}

engine::Routine Tutorial::Prepare() {
    // The load operation must exist and be done before the camera target and the other scene
    // objects are looked up.
    co_await engine::WaitUntil{[] {
        const GameManager* game = GameManager::instance;
        return game && game->operation && game->operation->isDone();
    }};
    engine::Log::Warning(kCameraWarning);
    if (const GameManager* game = GameManager::instance; game && game->cameraTarget)
        cameraTarget = &game->cameraTarget->transform();
    Show(firstMoveUI, true);
    if (!survivorPointer) survivorPointer = engine::FindObjectOfType<NewSurvivorPointer>(true);
    // FindSurvivors widens this distance, so the original is kept here for Finish to put back.
    if (const NewSurvivorPointer* pointer = survivorPointer.get())
        defaultPointerDistance = pointer->showDistance;
    if (DataLoader* data = DataLoader::Instance()) data->ResetLocalInfo();
    if (engine::Animator* hand = handAnim.get()) hand->SetTrigger(kHandTrigger);
    if (engine::Button* ok = buttonOK.get()) buttonOkText = ok->GetComponentInChildren<engine::Text>(true);
    // Set last: Update does nothing until this holds, so no stage runs on half-collected
    // references.
    tutorPrepared = true;
}

void Tutorial::Update() {
    if (!tutorPrepared || !cameraTarget) return;
    // The tutorial's match was left another way (the pause menu, a reset): nothing left to teach.
    if (const GameManager* game = GameManager::instance; tutorialStage < 4 && game && !game->isTutorialNow) {
        tutorialStage = 4;
        engine::Destroy(gameObject());
        return;
    }
    switch (tutorialStage) {
        case -1:
            WaitForSquad();
            break;
        case 0:
            Walk();
            break;
        case 1:
            Fight();
            break;
        case 2:
            FindSurvivors();
            break;
        case 3:
            Finish();
            break;
        default:
            break;
    }
}

// The centre is moved to the start marker when the squad is placed. Without a marker the squad
// stands at the origin, and its being there is the sign instead.
void Tutorial::WaitForSquad() {
    const engine::Vector3 at = cameraTarget->position();
    // Storing the position every frame makes the distance below one frame's movement. It also
    // hands Walk a fresh starting point, so the glide onto the squad is not counted as walking.
    const engine::Vector3 before = std::exchange(prevSurvPos, at);
    const GameManager* game = GameManager::instance;
    const bool left = SquaredFromOrigin(at) > kOriginTolerance * kOriginTolerance;
    if (!left && !(game && !game->survivors.empty())) return;
    // Without this wait the centre's glide onto the squad would pass for the player's first steps:
    // the move hint would go and the cage drop before the player touched anything.
    const double now = engine::Time::timeAsDouble();
    // The rest clock restarts on the frame the squad is first seen and on each step of kRestStep
    // or more. This line must stay above the next one, which fills squadPlacedAt_ and would hide
    // that first frame.
    if (!squadPlacedAt_ || engine::Vector3::Distance(before, at) >= kRestStep) restSince_ = now;
    if (!squadPlacedAt_) squadPlacedAt_ = now;
    // The stage ends after kRestTime of stillness, or kSettleLimit after placement if the centre
    // never rests. Placed at 10 s with the last big step at 11 s, it ends at 11 s plus kRestTime
    // or 10 s plus kSettleLimit, whichever comes first.
    if (now - restSince_ < kRestTime && now - *squadPlacedAt_ < kSettleLimit) return;
    tutorialStage = 0;
}

void Tutorial::Walk() {
    if (movedDistance > kWalkDistance) {
        // The stage changes before StartPause because the routine picks its hint by tutorialStage.
        tutorialStage = 1;
        StartPause();
        if (WavesManager* waves = WavesManager::instance) waves->SpawnTutorialWave(tutorialWavePower, 1);
        return;
    }
    if (movedDistance > kFirstCageDistance) {
        Show(firstMoveUI, false);
        // This branch runs on every frame past the first threshold, so the flag keeps the drop to
        // a single one.
        if (!vexlingSpawned) {
            vexlingSpawned = true;
            if (SpawnManager* spawns = SpawnManager::instance) spawns->TutorialDrop();
        }
    }
    const engine::Vector3 at = cameraTarget->position();
    // Adds up the path walked, not the distance from the start: 3 units out and 3 back make 6. The
    // sum is tested at the top, so a threshold crossed here takes effect on the next frame.
    movedDistance += engine::Vector3::Distance(prevSurvPos, at);
    prevSurvPos = at;
}

// The live list is empty before the first zombie joins and after an empty wave: only a wave that
// is all in, and a fight hint that was closed, let the stage end.
void Tutorial::Fight() {
    if (hintUp() || WaveSpawning()) return;
    const GameManager* game = GameManager::instance;
    if (game && !game->zombies.empty()) return;
    tutorialStage = 2;
    StartPause();
}

void Tutorial::FindSurvivors() {
    const GameManager* game = GameManager::instance;
    // Anything left to do keeps the stage open: a caged survivor, a living zombie or an open hint.
    // Meanwhile the pointer's range is set again each frame so that it shows from everywhere.
    if (CageHoldsSurvivor() || (game && !game->zombies.empty()) || hintUp()) {
        SetPointerDistance(kPointerEverywhere);
        return;
    }
    tutorialStage = 3;
}

void Tutorial::Finish() {
    if (DataLoader* data = DataLoader::Instance()) {
        data->SetPlayerLevel(kRewardLevel);
        data->RefreshMoney(kRewardCoins, true);
    }
    SetPointerDistance(defaultPointerDistance);
    // Set before GameOver and Destroy, so a further Update cannot pay the reward a second time.
    tutorialStage = 4;
    Show(FindSurvUI, false);
    if (GameManager* game = GameManager::instance) game->GameOver(false);
    engine::Destroy(gameObject());
}

bool Tutorial::WaveSpawning() {
    const WavesManager* waves = WavesManager::instance;
    if (!waves) return false;
    // One point still spawning is enough to keep Fight waiting. Empty references are skipped, and
    // without a manager nothing counts as spawning.
    for (const engine::Ref<ZombiesSpawn>& ref : waves->zombiesSpawns)
        if (const ZombiesSpawn* point = ref.get(); point && point->spawning()) return true;
    return false;
}

// True while at least one spawn marker still has its newSurvivor; FindSurvivors cannot end before
// they are all gone.
bool Tutorial::CageHoldsSurvivor() {
    const SpawnManager* spawns = SpawnManager::instance;
    if (!spawns) return false;
    for (const engine::Ref<SurvivorSpawn>& ref : spawns->survivorSpawns)
        if (const SurvivorSpawn* marker = ref.get(); marker && marker->newSurvivor) return true;
    return false;
}

void Tutorial::SetPointerDistance(float distance) {
    if (NewSurvivorPointer* pointer = survivorPointer.get()) pointer->showDistance = distance;
}

// Only stages 1 and 2 have a hint here; for other stages the call does nothing. The walking hint
// is handled by Prepare and Walk.
void Tutorial::ShowHint(int stage, bool shown) {
    if (stage == 1) Show(KillZombiesUI, shown);
    if (stage == 2) Show(FindSurvUI, shown);
}

// A click counts only with the freeze on, the countdown finished and the button both visible and
// enabled. Continue relies on this test alone to refuse early clicks.
bool Tutorial::okReady() const {
    const engine::Button* ok = buttonOK.get();
    return waitingForOk_ && !pausing_ && ok && ok->gameObject().activeInHierarchy() && ok->interactable;
}

// --- the pause between stages ---------------------------------------------------------------------

void Tutorial::StartPause() {
    if (pausing_) return;  // one hint at a time
    pausing_ = true;
    StartCoroutine(kPause, PauseRoutine());
}

engine::Routine Tutorial::PauseRoutine() {
    // The waits in this routine are in real time, because scaled time stands still once the scale
    // is 0.
    co_await engine::WaitForSecondsRealtime{kHintDelay};
    ShowHint(tutorialStage, true);
    if (SoundManager* sound = SoundManager::Instance) sound->PlayStepsSound(false);
    // The freeze and its flag are set with no wait between them, so OnDestroy always knows whether
    // there is a freeze to lift.
    engine::Time::SetTimeScale(0.0f);
    waitingForOk_ = true;
    int remaining = pauseTime;
    engine::Button* ok = buttonOK.get();
    engine::Text* text = buttonOkText.get();
    if (ok) {
        ok->gameObject().SetActive(true);
        ok->interactable = false;
    }
    if (text) {
        // The opacity taken off here is added back by the same amount after the countdown; the two
        // lines must stay a pair, or the label would drift with each hint.
        text->color.a -= kCountingOpacity;
        text->text = std::to_string(remaining);
    }
    co_await engine::WaitForSecondsRealtime{kCountStep};
    // With a pauseTime of 3 the label shows 3, 2, 1, each held for kCountStep and then shrunk,
    // before it turns into the OK text. With 0 the loop is skipped and the button opens after the
    // one wait above.
    while (remaining > 0) {
        // The label is fetched again after each wait, since it may have gone while the routine
        // slept.
        if ((text = buttonOkText.get())) text->text = std::to_string(remaining);
        co_await engine::WaitForSecondsRealtime{kCountStep};
        // The counter only measures out one unit of steps, from 3 down to 2 when pauseTime is 3,
        // and is the same for every number shown. Each step multiplies the current scale, so the
        // shrinking compounds until the scale is set back to one below.
        for (float counter = static_cast<float>(pauseTime); counter > static_cast<float>(pauseTime - 1);
             counter -= kShrinkCounterStep) {
            if ((text = buttonOkText.get()))
                text->transform().SetLocalScale(text->transform().localScale() * (1.0f - kShrinkRate));
            co_await engine::WaitForSecondsRealtime{kShrinkStep};
        }
        remaining -= 1;
        if ((text = buttonOkText.get())) text->transform().SetLocalScale(engine::Vector3::one());
    }
    if ((text = buttonOkText.get())) {
        text->color.a += kCountingOpacity;
        text->text = LanguageManager::instance
                         ? LanguageManager::instance->GetLocalizedText(LanguageKeysEnum::Ok)
                         : std::string("Ok");
    }
    // okReady needs both this and the cleared pausing_, so the button works only from here on.
    if ((ok = buttonOK.get())) ok->interactable = true;
    pausing_ = false;
}

void Tutorial::Continue() {
    if (!okReady()) return;
    waitingForOk_ = false;
    if (engine::Button* ok = buttonOK.get()) ok->gameObject().SetActive(false);
    // The hint to hide is found by the current stage, so the stage must not move while a hint is
    // open; Fight and FindSurvivors hold still on hintUp().
    ShowHint(tutorialStage, false);
    engine::Time::SetTimeScale(1.0f);
}
