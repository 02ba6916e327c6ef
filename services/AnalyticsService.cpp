#include "services/AnalyticsService.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

std::string NowUtcIso() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Random hex, from the operating system: session and device ids must differ between installs
// and must not draw from the game's seeded random source.
std::string RandomHex(int bytes) {
    std::random_device rd;
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        unsigned v = rd() & 0xffu;
        out += digits[v >> 4];
        out += digits[v & 15u];
    }
    return out;
}

std::string NewUuid() {
    std::string h = RandomHex(16);
    h[12] = '4';  // version 4: random
    h[16] = "89ab"[std::stoi(h.substr(16, 1), nullptr, 16) & 3];
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

bool LooksLikeId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

}  // namespace

LocalAnalyticsService::LocalAnalyticsService(std::filesystem::path directory)
    : directory_(std::move(directory)), file_(directory_ / kFileName) {}

void LocalAnalyticsService::StartSession(const std::string&) {
    session_ = RandomHex(16);
}

void LocalAnalyticsService::LogEvent(const std::string& name, const EventParameters& parameters) {
    nlohmann::json line = {
        {"time", NowUtcIso()},
        {"name", name},
        {"parameters", nlohmann::json::object()},
        {"session", session_.empty() ? nlohmann::json(nullptr) : nlohmann::json(session_)},
    };
    for (const auto& [key, value] : parameters) line["parameters"][key] = value;
    // Texts from the game are not always valid UTF-8; replace bad bytes rather than throw.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalAnalyticsService::StartAttribution(const std::string&, const std::string&, const std::string&) {
    // The keys are settings of the build; they are never written anywhere.
    attributionStarted_ = true;
}

void LocalAnalyticsService::RequestAdvertisingIdentifier(AdvertisingIdCallback done) {
    std::filesystem::path idFile = directory_ / kAdvertisingIdFileName;
    std::string id;
    {
        std::ifstream in(idFile);
        std::getline(in, id);
    }
    std::string error;
    if (!LooksLikeId(id)) {
        id = NewUuid();
        std::error_code ec;
        std::filesystem::create_directories(directory_, ec);
        std::ofstream out(idFile, std::ios::trunc);
        out << id << '\n';
        out.flush();
        // The id still serves this run; the next one gets a fresh id.
        if (!out) error = "advertising identifier cannot be stored in " + idFile.string();
    }
    if (done) done(id, true, error);
}

bool LocalAnalyticsService::Open() {
    if (out_) return true;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    out_.reset(std::fopen(file_.c_str(), "ab"));
    if (!out_) return false;
    // Each line goes to the system whole, as it is logged: nothing waits in a buffer of ours.
    std::setvbuf(out_.get(), nullptr, _IONBF, 0);
    size_ = std::filesystem::file_size(file_, ec);
    if (ec) size_ = 0;
    return true;
}

void LocalAnalyticsService::Rotate() {
    out_.reset();
    std::error_code ec;
    std::filesystem::rename(file_, directory_ / kRotatedFileName, ec);
    // Not rotated (the old file is in the way): the events go on into the large file for now.
}

void LocalAnalyticsService::Fail(const std::string& why) {
    if (!failing_)
        engine::Log::Warning("Analytics events cannot be written to " + file_.string() + " (" + why +
                             "); they are dropped until it works again");
    failing_ = true;
    // Opened afresh for the next event: the directory may be back by then.
    out_.reset();
}

void LocalAnalyticsService::Append(const std::string& line) {
    if (!Open()) return Fail("cannot open the file");
    if (size_ >= kRotateBytes) {
        Rotate();
        if (!Open()) return Fail("cannot open the file");
    }
    const std::string text = line + '\n';
    if (std::fwrite(text.data(), 1, text.size(), out_.get()) != text.size()) return Fail("write failed");
    if (failing_) engine::Log::Info("Analytics events are written to " + file_.string() + " again");
    failing_ = false;
    size_ += text.size();
}
