// The analytics and attribution service behind AnalyticsManager, and its local implementation.
//
// LocalAnalyticsService keeps events on this machine: every event becomes one JSON line in
// analytics.jsonl in the data directory,
//   {"time":"2026-12-22T10:15:00.250Z","name":"Spin","parameters":{},"session":"9f3c..."}
// with "session" null before a session was started. The file stays open between events, and each
// line is handed to the operating system as it is logged: an event is in the file once LogEvent
// returns, so a pause, a quit or a crash of the game loses none. Writing never fails towards the
// caller: a sink that cannot write (missing rights, full disk) logs one warning and drops events
// until a write succeeds again. The file is rotated to analytics.1.jsonl once it passes
// kRotateBytes, so a long-running game keeps at most two files' worth.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Text keys to text values; numbers as decimal text, flags "True"/"False", enumerations by member name.
using EventParameters = std::map<std::string, std::string>;

// (advertisingId, trackingEnabled, error): error is empty on success.
using AdvertisingIdCallback = std::function<void(const std::string&, bool, const std::string&)>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // --- analytics ---
    // Only critical messages from the service itself (it logs nothing else locally).
    virtual void SetLogLevelCritical() = 0;
    virtual void StartSession(const std::string& apiKey) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name, const EventParameters& parameters) = 0;

    // --- attribution ---
    // `callbackObject` names the scene object that receives the service's callbacks.
    virtual void StartAttribution(const std::string& devKey, const std::string& appId,
                                  const std::string& callbackObject) = 0;

    // --- platform ---
    // Asks for the device's advertising identifier; `done` runs on the main thread, possibly at once.
    virtual void RequestAdvertisingIdentifier(AdvertisingIdCallback done) = 0;
};

class LocalAnalyticsService final : public AnalyticsService {
public:
    static constexpr std::uintmax_t kRotateBytes = 16u << 20;
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kRotatedFileName = "analytics.1.jsonl";
    // The stand-in for the device's advertising identifier, made once per data directory.
    static constexpr const char* kAdvertisingIdFileName = "advertising_id";

    explicit LocalAnalyticsService(std::filesystem::path directory);

    void SetLogLevelCritical() override {}
    void StartSession(const std::string& apiKey) override;
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void LogEvent(const std::string& name, const EventParameters& parameters) override;
    void StartAttribution(const std::string& devKey, const std::string& appId,
                          const std::string& callbackObject) override;
    void RequestAdvertisingIdentifier(AdvertisingIdCallback done) override;

    const std::filesystem::path& file() const { return file_; }
    const std::string& session() const { return session_; }
    const std::string& userId() const { return userId_; }
    bool attributionStarted() const { return attributionStarted_; }
    // False while writes are failing.
    bool healthy() const { return !failing_; }

private:
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void Append(const std::string& line);
    // Opens the file for appending when it is not open; false when it cannot be.
    bool Open();
    // Closes the file and moves it aside as the older one.
    void Rotate();
    void Fail(const std::string& why);

    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::unique_ptr<std::FILE, CloseFile> out_;
    std::string session_;
    std::string userId_;
    bool attributionStarted_ = false;
    bool failing_ = false;
    std::uintmax_t size_ = 0;  // of the open file
};
