/*
 * Counts kills into a streak and turns a long enough one into an announcement of text, animation
 * and particles. IncreaseStreak adds a kill, lets SetStreak test the total against the first
 * threshold, then restarts the timer that ends the streak. A successful test passes a localized
 * name to StartTextRoutine and closes isAllowToShow until ResetDelay opens it again. The timers
 * and the two routines are cancelled by name before they are started, so one of each runs at a
 * time.
 */
#include "battle/UIStreak.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"

VEXLINGS_COMPONENT(UIStreak);

void UIStreak::Fields(engine::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("textFront", textFront);
    v.Field("textBack", textBack);
    v.Field("streakCount", streakCount);
    v.Field("streakDelay", streakDelay);
    v.Field("anim", anim);
    v.Field("fx", fx);
    v.Field("streakKeys", streakKeys);
    v.Field("delayBetweenShow", delayBetweenShow);
    v.Field("speed", speed);
}

void UIStreak::Awake() {
    ClaimInstance(instance);
    SetTextShown(false, 0);
}

void UIStreak::OnDisable() {
    // The HUD closes at game over with the routine mid-way; the next match must not open on it.
    SetTextShown(false, 0);
}

void UIStreak::IncreaseStreak() {
    ++currentStreak;
    SetStreak();
    // Each kill moves the deadline. With streakDelay 2, kills at 0, 1.5 and 3 seconds form one
    // streak, which ends at 5 seconds.
    CancelInvoke(kResetStreak);
    Invoke(kResetStreak, &UIStreak::ResetStreak, streakDelay);
}

void UIStreak::ResetStreak() {
    // isAllowToShow stays as it is, so a broken streak does not cut the silence short.
    currentStreak = 0;
    lastStreakIndex = 0;
}

void UIStreak::SetStreak() {
    if (streakCount.empty() || streakKeys.empty()) return;
    if (currentStreak < streakCount[0] || !isAllowToShow) return;
    const auto pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(streakKeys.size())));
    const LanguageManager* language = LanguageManager::instance;
    StartTextRoutine(language ? language->GetLocalizedText(streakKeys[pick]) : std::string());
    currentStreak = 0;
    lastStreakIndex = 0;
    isAllowToShow = false;
    CancelInvoke(kResetDelay);
    Invoke(kResetDelay, &UIStreak::ResetDelay, delayBetweenShow);
}

void UIStreak::ResetDelay() {
    isAllowToShow = true;
}

void UIStreak::StartTextRoutine(const std::string& announcement) {
    const LanguageManager* language = LanguageManager::instance;
    for (engine::Text* t : Layers()) {
        t->text = announcement;
        if (language) t->font = language->currentLanguage().font;
    }
    if (engine::Animator* a = anim.get()) a->Play(kAnnounceState);
    announced.Emit(announcement);
    // Listeners have been told by now; only the growing text and the burst need an active object
    // to run on.
    if (!gameObject().activeInHierarchy()) return;
    StopCoroutine(kTextRoutine);
    StartCoroutine(kTextRoutine, ShowText());
    StopCoroutine(kFxPlay);
    StartCoroutine(kFxPlay, OnEnablePlay());
}

engine::Routine UIStreak::ShowText() {
    // The name grows to full size at `speed`, stays a moment and goes.
    float scale = 0;
    // At speed 5 and 0.02 seconds a frame the scale gains 0.1 each time and is full after about
    // ten frames. The speed must be above 0, or the loop never ends.
    while (scale < 1) {
        scale = std::min(1.0f, scale + speed * engine::Time::deltaTime());
        SetTextShown(true, scale);
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{kTextHold};
    SetTextShown(false, 0);
}

engine::Routine UIStreak::OnEnablePlay() {
    engine::ParticleSystem* burst = fx.get();
    if (!burst) co_return;
    while (fx && !fx->gameObject().activeInHierarchy()) co_await engine::NextFrame{};
    // The reference is read again here because the effect may have been destroyed during the wait.
    if (engine::ParticleSystem* p = fx.get()) p->Play();
    while (fx && fx->gameObject().activeInHierarchy()) co_await engine::NextFrame{};
}

std::vector<engine::Text*> UIStreak::Layers() const {
    std::vector<engine::Text*> layers;
    for (const auto* layer : {&textBack, &text, &textFront})
        if (engine::Text* t = layer->get()) layers.push_back(t);
    return layers;
}

void UIStreak::SetTextShown(bool shown, float scale) {
    for (engine::Text* layer : Layers()) {
        // A layer on the streak's own object would switch the streak off with it.
        if (&layer->gameObject() == &gameObject()) continue;
        layer->gameObject().SetActive(shown);
        layer->transform().SetLocalScale(engine::Vector3{scale, scale, scale});
    }
}
