/*
 * Passes game events on to the analytics service held by the one live manager, and opens the
 * session once the advertising identifier is known. Awake claims the instance and makes a service,
 * Start requests the identifier, and the answer is stored before Init reads it. The static
 * LogEvent calls go through `instance`, so callers need no manager of their own.
 */
#include "services/AnalyticsManager.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

VEXLINGS_COMPONENT(AnalyticsManager);

void AnalyticsManager::LogEvent(const std::string& eventName, const EventParameters& eventParameters) {
    if (!instance || !instance->service_) return;
    instance->service_->LogEvent(eventName, eventParameters);
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    LogEvent(eventName, EventParameters{});
}

AnalyticsManager::AnalyticsManager(const AnalyticsManager& other)
    : Component(other),
      androidAnalyticsKey(other.androidAnalyticsKey),
      iosAnalyticsKey(other.iosAnalyticsKey),
      attributionDevKey(other.attributionDevKey),
      androidAppId(other.androidAppId),
      iosAppId(other.iosAppId) {}

void AnalyticsManager::Fields(engine::FieldVisitor& v) {
    v.Field("androidAnalyticsKey", androidAnalyticsKey);
    v.Field("iosAnalyticsKey", iosAnalyticsKey);
    v.Field("attributionDevKey", attributionDevKey);
    v.Field("androidAppId", androidAppId);
    v.Field("iosAppId", iosAppId);
}

void AnalyticsManager::Awake() {
    if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
    engine::DontDestroyOnLoad(gameObject());
    // A service set before Awake is kept.
    if (!service_)
        service_ = std::make_unique<LocalAnalyticsService>(engine::Application::persistentDataPath());
}

void AnalyticsManager::Start() {
    // A copy that lost the claim in Awake stops here, so it cannot open a second session.
    if (instance != this || !service_) return;
    // The answer may arrive after this object is gone, so the callback checks a Ref instead of
    // capturing `this`.
    engine::Ref<AnalyticsManager> self(*this);
    service_->RequestAdvertisingIdentifier(
        [self](const std::string& id, bool tracking, const std::string& error) {
            if (AnalyticsManager* m = self.get()) m->OnAdvertisingIdentifierRecieved(id, tracking, error);
        });
}

void AnalyticsManager::OnAdvertisingIdentifierRecieved(const std::string& advertisingId, bool,
                                                       const std::string& error) {
    if (!error.empty()) engine::Log::Warning("Advertising identifier: " + error);
    // Stored even when there is an error: the local service still supplies a usable id when it
    // cannot save it.
    uniqueUserId = advertisingId;
    Init();
}

void AnalyticsManager::Init() {
    if (service_) {
        service_->SetLogLevelCritical();
        // Comes before the first event, so that SessionStart carries the new session id and not
        // null.
        service_->StartSession(androidAnalyticsKey);
        service_->SetUserId(uniqueUserId);
        service_->LogEvent(START, {});
        service_->StartAttribution(attributionDevKey, androidAppId, gameObject().name);
    }
    engine::Log::Info("Attribution service initialised");
}

void AnalyticsManager::OnGameShown(bool isGameShown) {
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}
