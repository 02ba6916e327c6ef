// AnalyticsManager: the one point through which the game reports player actions to the analytics
// and attribution service (services/AnalyticsService.h). Logging is fire-and-forget: nothing in the
// game depends on an event being delivered, and LogEvent never fails towards its caller, also
// before a session started or with no manager or service present.
//
// Lifecycle: Awake takes `instance` (a second copy destroys its object) and keeps the object across
// scene loads; Start asks the platform for the advertising identifier, whose answer
// (OnAdvertisingIdentifierRecieved) stores it and runs Init, the session start.
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "services/AnalyticsService.h"

class AnalyticsManager : public engine::Component {
public:
    static inline AnalyticsManager* instance = nullptr;
    // The user id handed to the analytics service: the device's advertising identifier.
    static inline std::string uniqueUserId;
    static constexpr const char* START = "SessionStart";

    // --- settings (content), empty by default; keys never live in code ---
    std::string androidAnalyticsKey;
    std::string iosAnalyticsKey;
    std::string attributionDevKey;
    std::string androidAppId;
    std::string iosAppId;

    // --- events (from anywhere in the game) ---
    // Callers build a fresh map per call (empty when the event has none).
    static void LogEvent(const std::string& eventName, const EventParameters& eventParameters);
    static void LogEvent(const std::string& eventName);

    // --- lifecycle ---
    AnalyticsManager() = default;
    // Copies (from a template) take the settings; each copy makes its own service in Awake.
    AnalyticsManager(const AnalyticsManager& other);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    // Session start: analytics session, user id and "SessionStart", then the attribution service.
    void Init();
    // The platform's answer with the device's advertising identifier; stores it and runs Init.
    void OnAdvertisingIdentifierRecieved(const std::string& advertisingId, bool trackingEnabeld,
                                         const std::string& error);
    // The service's show/hide notification: game time runs while the game is shown (time scale 1)
    // and stops while it is hidden (0).
    void OnGameShown(bool isGameShown);

    // --- the service: a LocalAnalyticsService on the data directory unless one is set ---
    AnalyticsService* service() { return service_.get(); }
    // nullptr removes the service: events are then dropped.
    void SetService(std::unique_ptr<AnalyticsService> service) { service_ = std::move(service); }

private:
    std::unique_ptr<AnalyticsService> service_;
};
