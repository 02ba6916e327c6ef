#include "data/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Days since 1 January of year 1 for a proleptic Gregorian date (civil-day
// arithmetic on 400-year eras).
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<std::int64_t>(y - era * 400);
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The era count starts on 0000-03-01, 306 days before 0001-01-01.
    return era * 146097 + doe - 306;
}

struct Civil {
    int year, month, day;
};

Civil CivilFromDays(std::int64_t days) {
    days += 306;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

// Ticks from 0001-01-01 to the Unix epoch.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

std::int64_t ClampTicks(std::int64_t t) {
    return std::clamp<std::int64_t>(t, 0, DateTime::MaxTicks);
}

// Offset of local time from UTC at the given UTC moment, in seconds.
long LocalOffsetSeconds(std::int64_t utcTicks) {
    const std::time_t secs =
        static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / TimeSpan::TicksPerSecond);
    std::tm local{};
    if (!localtime_r(&secs, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace

DateTime DateTime::FromDate(int year, int month, int day, DateTimeKind k) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    return {ClampTicks(DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay),
            static_cast<std::uint8_t>(k)};
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, DateTimeKind k) {
    const DateTime date = FromDate(year, month, day, k);
    const std::int64_t time = static_cast<std::int64_t>(hour) * TimeSpan::TicksPerHour +
                              static_cast<std::int64_t>(minute) * TimeSpan::TicksPerMinute +
                              static_cast<std::int64_t>(second) * TimeSpan::TicksPerSecond;
    return {ClampTicks(date.ticks + time), date.kind};
}

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return {ClampTicks(kUnixEpochTicks + since), static_cast<std::uint8_t>(DateTimeKind::Utc)};
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::ToLocalTime() const {
    if (Kind() == DateTimeKind::Local) return *this;
    const std::int64_t offset = LocalOffsetSeconds(ticks) * TimeSpan::TicksPerSecond;
    return {ClampTicks(ticks + offset), static_cast<std::uint8_t>(DateTimeKind::Local)};
}

DateTime DateTime::ToUniversalTime() const {
    if (Kind() == DateTimeKind::Utc) return *this;
    // The offset at the local moment read as UTC is right except within the hour
    // of a daylight-saving change, which is as close as the clock needs.
    const std::int64_t offset = LocalOffsetSeconds(ticks) * TimeSpan::TicksPerSecond;
    return {ClampTicks(ticks - offset), static_cast<std::uint8_t>(DateTimeKind::Utc)};
}

int DateTime::Year() const {
    return CivilFromDays(ticks / TimeSpan::TicksPerDay).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks / TimeSpan::TicksPerDay).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks / TimeSpan::TicksPerDay).day;
}

DateTime DateTime::Add(TimeSpan span) const {
    std::int64_t t = 0;
    if (__builtin_add_overflow(ticks, span.ticks, &t)) t = span.ticks < 0 ? 0 : MaxTicks;
    return {ClampTicks(t), kind};
}

std::string DateTime::ToString() const {
    const Civil c = CivilFromDays(ticks / TimeSpan::TicksPerDay);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, Hour(),
                  Minute(), Second());
    return text;
}
