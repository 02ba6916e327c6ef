/*
 * Keeps the game's clock: a date taken from the device or from daytime servers, then advanced a
 * second at a time by a coroutine. Awake claims the single instance and loads the server list,
 * which has to be there before ClockRoutine makes its first UpdateTime; a return from pause asks
 * for the time again. gotDateTime tells whether currentTime is usable, and a failed refresh clears
 * it and leaves currentTime at the minimum date. The save record's first-enter date is stamped
 * from this clock, after a wait if the clock is not yet known.
 */
#include "data/TimeManager.h"

#include <chrono>
#include <cstdio>

#include "data/DataLoader.h"
#include "data/SaveData.h"
#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/TextAsset.h"

VEXLINGS_COMPONENT(TimeManager);

namespace {

// Covers the fixed offsets the parser reads: the tag ends at 38 + 9 = 47, and the last digit of
// the seconds is at 23.
constexpr std::size_t kMinReplyLength = 48;
constexpr std::size_t kTagAt = 38;
constexpr std::string_view kTag = "UTC(NIST)";
// Day 51544 of the modified Julian calendar is 2000-01-01; the century rule turns on it.
constexpr int kCenturyDay = 51544;

// The whole number written by `length` digits at `at`; -1 unless every one is a digit.
int Digits(std::string_view text, std::size_t at, std::size_t length) {
    // The caller must ensure that `at + length` lies within the text, as no bound is checked here.
    // "07" gives 0, then 0 * 10 + 7 = 7.
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void TimeManager::Awake() {
    if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
    engine::DontDestroyOnLoad(gameObject());
    servers_ = LoadServerList(serverList);
}

void TimeManager::Start() {
    // A copy that lost the claim in Awake must not start a second clock routine.
    if (instance != this) return;
    StartCoroutine(kClockRoutine, ClockRoutine());
}

void TimeManager::Fields(engine::FieldVisitor& v) {
    v.Field("serverList", serverList);
}

void TimeManager::OnApplicationPause(bool paused) {
    if (instance != this) return;
    if (paused) {
        resumeRefreshed_ = false;
        return;
    }
    RefreshOnResume();
}

void TimeManager::RefreshOnResume() {
    // One refresh per pause: the flag is cleared when a pause begins, so repeated resume notices
    // do not ask the servers again.
    if (resumeRefreshed_) return;
    resumeRefreshed_ = true;
    UpdateTime();
}

void TimeManager::UpdateTime() {
    gotDateTime = GetNistTime(currentTime);
}

bool TimeManager::GetNistTime(DateTime& dateTime) {
    if (!StaticConstants::NeedInternetConnection) {
        dateTime = DateTime::Now();
        return true;
    }
    // Cleared before asking, so a failure is recognisable below. The caller passes currentTime
    // itself, so the earlier reading is lost when no server answers.
    dateTime = DateTime::MinValue();
    // The servers are asked synchronously, so the caller waits until one answers, the list ends or
    // the budget runs out. The UTC reply becomes local time, the same kind Now() gives.
    if (auto got = AskServers(servers_, *client_, kRefreshBudgetSeconds)) dateTime = got->utc.ToLocalTime();
    return !dateTime.IsMinValue();
}

engine::Routine TimeManager::ClockRoutine() {
    UpdateTime();
    for (;;) {
        co_await engine::WaitForSecondsRealtime{1.0};
        // An unknown clock stays at the minimum date: a date made of added seconds would pass
        // every "has the clock a date" test that compares with it.
        if (gotDateTime) currentTime = currentTime.AddSeconds(1.0);
    }
}

void TimeManager::SetFirstEnterDate(SaveData& saveData) {
    // Only the live record can wait for the clock, because the routine fills
    // DataLoader::playerData. Another record is filled at once, or left as it is when the clock is
    // unknown.
    if (gotDateTime || !instance || &saveData != &DataLoader::playerData) {
        FillFirstEnterDate(saveData);
        return;
    }
    if (!instance->gameObject().activeInHierarchy()) return;
    // Stopping the earlier wait first keeps a single waiter however often this is called before
    // the clock is known.
    instance->StopCoroutine(kFirstEnterRoutine);
    instance->StartCoroutine(kFirstEnterRoutine, instance->WaitForFirstEnterDate());
}

engine::Routine TimeManager::WaitForFirstEnterDate() {
    co_await engine::WaitUntil{[] { return gotDateTime; }};
    // The live record may have been replaced meanwhile: fill whichever is live now.
    FillFirstEnterDate(DataLoader::playerData);
}

void TimeManager::FillFirstEnterDate(SaveData& saveData) {
    if (!gotDateTime) return;
    // The minimum date means "not set yet"; a date already recorded is never overwritten, so
    // repeated calls are harmless.
    if (!saveData.firstEnterDate.IsMinValue()) return;
    saveData.firstEnterDate = currentTime;
    engine::Log::Info("First enter date: " + currentTime.ToString());
}

std::optional<TimeManager::ServerTime> TimeManager::AskServers(std::span<const engine::TcpEndpoint> servers,
                                                               engine::TcpClient& client,
                                                               double budgetSeconds) {
    using Clock = engine::TcpClient::Clock;
    // One deadline is shared by the whole list, so slow servers use up the time of those after
    // them.
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(budgetSeconds));
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const engine::TcpEndpoint& server = servers[i];
        if (Clock::now() >= deadline) {
            engine::Log::Warning("Daytime servers: no time left for the " +
                                 std::to_string(servers.size() - i) + " not asked, from " +
                                 server.ToString());
            break;
        }
        const engine::TcpReply reply = client.ReadUntilClosed(server, kServerLimits, deadline);
        if (reply.status != engine::TcpStatus::Ok) {
            engine::Log::Warning("Daytime server " + server.ToString() + ": " +
                                 std::string(ToString(reply.status)));
            continue;
        }
        // The first well-formed reply wins. A refused connection or a malformed reply only moves
        // on to the next server.
        if (auto utc = ParseNistReply(reply.bytes)) return ServerTime{*utc, server};
        engine::Log::Warning("Daytime server " + server.ToString() + ": reply not in NIST's format (" +
                             std::to_string(reply.bytes.size()) + " bytes)");
    }
    return std::nullopt;
}

std::optional<DateTime> TimeManager::ParseNistReply(std::string_view reply) {
    // The length test has to come first: substr throws when its start lies beyond the end of the
    // text.
    if (reply.size() < kMinReplyLength || reply.substr(kTagAt, kTag.size()) != kTag) return std::nullopt;
    // Offsets count the line break that opens the reply: in "\n60000 23-02-25 12:34:56" the day
    // number starts at 1, the month at 10 and the hour at 16.
    const int julianDay = Digits(reply, 1, 5);
    const int yearInCentury = Digits(reply, 7, 2);
    const int month = Digits(reply, 10, 2);
    const int day = Digits(reply, 13, 2);
    const int hour = Digits(reply, 16, 2);
    const int minute = Digits(reply, 19, 2);
    const int second = Digits(reply, 22, 2);
    if (julianDay < 0 || yearInCentury < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    const int year = yearInCentury + (julianDay > kCenturyDay ? 2000 : 1999);
    // Month and day are judged here together with the year, so that the length of the month
    // counts. A leap second, written as 60, is refused and the next server is asked.
    if (!DateTime::IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime::FromParts(year, month, day, hour, minute, second, DateTimeKind::Utc);
}

std::vector<engine::TcpEndpoint> TimeManager::ParseServerList(std::string_view text,
                                                              std::string_view assetName) {
    std::vector<engine::TcpEndpoint> servers;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break leaves `text` empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        // Also drops the carriage return of files with Windows line endings, which would otherwise
        // become part of the host or port.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto server = engine::TcpEndpoint::Parse(line, kDaytimePort))
            servers.push_back(std::move(*server));
        else
            engine::Log::Error(std::string(assetName) + ":" + std::to_string(lineNumber) +
                               ": not a daytime server (host or host:port)");
    }
    return servers;
}

std::vector<engine::TcpEndpoint> TimeManager::LoadServerList(const std::string& assetName) {
    const auto asset = TextAsset::Load(engine::Application::contentPath(), assetName);
    // With an empty list AskServers finds nothing, so the clock stays unknown whenever a
    // connection is required.
    if (!asset) return {};
    auto servers = ParseServerList(asset->text, asset->name);
    if (servers.empty()) engine::Log::Error(asset->name + ": no daytime servers listed");
    return servers;
}
