/*
 * Puts a tap-to-fill bar between the player and a continuation that the caller hands in. Show
 * resets the shared screen and stores the action; taps raise the bar, physics ticks drain it, and
 * both go through CheckValue, which fires each threshold once per showing. Close ends the showing
 * and runs the action.
 */
#include "menu/CheckTouch.h"

#include "data/DataLoader.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "services/AdsManager.h"

VEXLINGS_COMPONENT(CheckTouch);

void CheckTouch::Show(std::function<void()> action) {
    if (!instance) {
        engine::GameObject* screenTemplate = engine::Templates::Get(kTemplate);
        if (!screenTemplate) {
            engine::Log::Error("CheckTouch: no template " + std::string(kTemplate) + "; going on without it");
            if (action) action();
            return;
        }
        engine::GameObject& screen = engine::Instantiate(*screenTemplate);
        engine::DontDestroyOnLoad(screen);
        screen.SetActive(false);
        if (!screen.GetComponent<CheckTouch>()) screen.AddComponent<CheckTouch>();
        instance = screen.GetComponent<CheckTouch>();
    }
    CheckTouch& screen = *instance;
    screen.action_ = std::move(action);
    screen.SetBar(0);
    screen.isGet = false;
    screen.isAd = false;
    // Switching off and on makes OnEnable run even if the screen was already up; it clears isDone
    // and restarts the time limit.
    screen.gameObject().SetActive(false);
    screen.gameObject().SetActive(true);
    // Here rather than on enabling: the first copy is enabled once by its creation and again just above,
    // which would put two adverts in front of the player.
    if (AdsManager* ads = AdsManager::instance) ads->ShowInterstitial();
}

void CheckTouch::Awake() {
    if (instance && instance != this) return;  // a second one stays idle
    ClaimInstance(instance);
    if (engine::Button* button = tapButton.get()) button->onClick.AddListener([this] { TouchCheck(); });
}

void CheckTouch::Fields(engine::FieldVisitor& v) {
    v.Field("slider", slider);
    v.Field("tapButton", tapButton);
}

void CheckTouch::OnEnable() {
    isDone = false;
    shownAt_ = engine::Time::unscaledTimeAsDouble();
}

float CheckTouch::bar() const {
    if (engine::Slider* s = slider.get()) return s->value();
    return value_;
}

void CheckTouch::SetBar(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    if (engine::Slider* s = slider.get()) s->SetValueWithoutNotify(value_);
}

// A tap adds 0.1 and a tick takes 0.005, so one tap outweighs 20 ticks.
void CheckTouch::FixedUpdate() {
    if (isDone) return;
    SetBar(bar() - kDrainPerTick);
    CheckValue();
}

void CheckTouch::Update() {
    // Once isGet is set the delayed Close is on its way, and the time limit stands back.
    if (isDone || isGet) return;
    if (engine::Time::unscaledTimeAsDouble() - shownAt_ >= kMaxSeconds) Close();
}

void CheckTouch::TouchCheck() {
    if (isDone) return;
    SetBar(bar() + kPerTap);
    CheckValue();
}

void CheckTouch::CheckValue() {
    // A shield skips the adverts alone: the flags are still set and the screen still closes after
    // the delay.
    const bool shielded = AdsManager::instance && AdsManager::instance->isAdsShielded();
    if (!isAd && bar() >= kAdAt) {
        isAd = true;
        if (!shielded)
            if (AdsManager* ads = AdsManager::instance) ads->ShowInterstitial();
    }
    if (!isGet && bar() >= kGetAt) {
        isGet = true;
        if (!shielded)
            if (AdsManager* ads = AdsManager::instance)
                ads->ShowRewardedVideo(kPlacement, [] {
                    if (DataLoader* data = DataLoader::Instance()) data->RefreshMoney(kRewardCoins, true);
                });
        Invoke(kCloseCall, &CheckTouch::Close, kCloseDelay);
    }
}

void CheckTouch::Close() {
    if (isDone) return;
    isDone = true;
    // Otherwise a pending delayed call could close a later showing.
    CancelInvoke(kCloseCall);
    // Moved out before it runs, so the action may call Show again and store a new one.
    std::function<void()> action = std::move(action_);
    action_ = nullptr;
    gameObject().SetActive(false);
    if (action) action();
}
