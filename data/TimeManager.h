// TimeManager: the trusted clock, the one source of the date for every feature that depends on real
// time (offline earnings, the money multiplier, daily rewards, heroes that open after days, the money
// box, the first-enter date). It lives in the loading scene and keeps its object across scene loads.
//
// With StaticConstants::NeedInternetConnection off (as shipped) the device clock serves. With it on,
// a refresh asks the daytime servers of the content list (one "host[:port]" a line) in order and
// takes the first reply in NIST's format. A refresh blocks the main thread, so it is bounded:
// each server gets kServerLimits and the whole refresh kRefreshBudgetSeconds (4 s), after which the
// servers not yet asked are skipped.
//
//   Start()                      refresh once, then add a second per real second (while known)
//   OnApplicationPause(false)    refresh (RefreshOnResume: once per return from the background)
//
// Every other component reads the statics. `gotDateTime` is the test for "the clock has a date":
// an unknown clock stays at the minimum date, so comparing with it gives the same answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "engine/Component.h"
#include "engine/TcpClient.h"

struct SaveData;

class TimeManager : public engine::Component {
public:
    // Current date and time, local time zone. MinValue: no time known.
    static inline DateTime currentTime{};
    // The last refresh obtained a time.
    static inline bool gotDateTime = false;
    static inline TimeManager* instance = nullptr;

    static DateTime CurrentDateTime() { return currentTime; }

    // --- daytime servers ---
    static constexpr std::uint16_t kDaytimePort = 13;
    static constexpr engine::TcpReadLimits kServerLimits{
        .resolveSeconds = 1.0, .connectSeconds = 1.0, .replySeconds = 1.5, .maxBytes = 256};
    static constexpr double kRefreshBudgetSeconds = 4.0;
    static constexpr const char* kDefaultServerList = "network/DaytimeServers.txt";
    // Names of the routines this component runs.
    static constexpr std::string_view kClockRoutine = "Clock";
    static constexpr std::string_view kFirstEnterRoutine = "FirstEnterDate";

    // --- settings (content) ---
    std::string serverList = kDefaultServerList;  // path under the content folder

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void Fields(engine::FieldVisitor& v) override;

    // Refreshes synchronously: gotDateTime = GetNistTime(currentTime).
    void UpdateTime();
    // Writes the time obtained into `dateTime` (the minimum date when none) and returns whether it
    // got one.
    bool GetNistTime(DateTime& dateTime);
    // Refreshes unless it already did since the application last went to the background; the idle
    // income manager calls it before it measures an absence, whichever of the two hears the return
    // first.
    void RefreshOnResume();
    // The servers read from `serverList` at Awake.
    const std::vector<engine::TcpEndpoint>& servers() const { return servers_; }
    void SetServers(std::vector<engine::TcpEndpoint> servers) { servers_ = std::move(servers); }
    // The network back end; the default is the platform's sockets.
    void SetTcpClient(engine::TcpClient& client) { client_ = &client; }

    // Called by the save record when its first-enter date is unset. Fills it with currentTime once
    // the clock has a date (at once when it has one, else by a routine that waits for it) and logs
    // "First enter date: <date>"; a record that already has a date keeps it.
    static void SetFirstEnterDate(SaveData& saveData);

    // --- the daytime client, shared with the `clock` command ---
    struct ServerTime {
        DateTime utc;
        engine::TcpEndpoint server;
    };
    // Asks `servers` in order until one gives a readable reply; at most `budgetSeconds` in all.
    // Each failure is logged with the server and the reason.
    static std::optional<ServerTime> AskServers(std::span<const engine::TcpEndpoint> servers,
                                                engine::TcpClient& client, double budgetSeconds);
    // NIST's daytime line: at least 48 characters, "UTC(NIST)" at 38, and at fixed positions the
    // modified Julian day (5 digits at 1), year in the century, month, day, hour, minute and second
    // (2 digits each at 7, 10, 13, 16, 19, 22). Years are 2000 + yy after MJD 51544, else 1999 + yy.
    // Every field must be digits and a real date and time; the result is UTC.
    static std::optional<DateTime> ParseNistReply(std::string_view reply);
    // One "host" or "host:port" a line (port 13 by default); blank lines and lines starting with #
    // are skipped. A bad line is reported with the asset's name and line number and skipped.
    static std::vector<engine::TcpEndpoint> ParseServerList(std::string_view text,
                                                            std::string_view assetName);
    // The list of a content asset; empty (with an error line) when it cannot be read.
    static std::vector<engine::TcpEndpoint> LoadServerList(const std::string& assetName);

private:
    engine::Routine ClockRoutine();
    engine::Routine WaitForFirstEnterDate();
    static void FillFirstEnterDate(SaveData& saveData);

    std::vector<engine::TcpEndpoint> servers_;
    engine::TcpClient* client_ = &engine::DefaultTcpClient();
    bool resumeRefreshed_ = false;  // RefreshOnResume ran since the last pause
};
