/*
 * Converts between a count of 100-nanosecond ticks since 0001-01-01 and calendar dates, text and
 * Unix time. Dates pass through a whole number of days: DaysFromCivil builds it from year, month
 * and day, CivilFromDays splits it again, and the remaining ticks are the time of day. The kind
 * says whether the ticks are read as UTC or local time; adding a span keeps it, while the two zone
 * conversions shift the ticks and change it together.
 */
#include "data/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "engine/SystemClock.h"

namespace {

// Days since 1 January of year 1 for a proleptic Gregorian date (civil-day
// arithmetic on 400-year eras).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months of the previous year, so a leap day falls at the year's
    // end and the month offsets need no leap test.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 lands in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<std::int64_t>(y - era * 400);
    // Months run from March as 0, and 153 days per five months gives their offsets: 1 January
    // yields (153 * 10 + 2) / 5 = 306.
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
    // Leap days are taken out before dividing: day 1460 of an era, a 29 February, gives 1459 / 365
    // = 3, where 1460 / 365 would already give 4.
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
    // If the system cannot convert the moment, local time counts as equal to UTC.
    if (!localtime_r(&secs, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace

// Each part is clamped on its own, without regard to month lengths: 31 February 2023 becomes 3
// March 2023.
DateTime DateTime::FromDate(int year, int month, int day, DateTimeKind k) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    return {ClampTicks(DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay),
            static_cast<std::uint8_t>(k)};
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, DateTimeKind k) {
    const DateTime date = FromDate(year, month, day, k);
    // The time parts are not range-checked, so hour 24 carries into the next day. Widening before
    // the multiplication keeps the products out of int range limits.
    const std::int64_t time = static_cast<std::int64_t>(hour) * TimeSpan::TicksPerHour +
                              static_cast<std::int64_t>(minute) * TimeSpan::TicksPerMinute +
                              static_cast<std::int64_t>(second) * TimeSpan::TicksPerSecond;
    return {ClampTicks(date.ticks + time), date.kind};
}

DateTime DateTime::UtcNow() {
    const std::int64_t since = engine::SystemClock::UnixNanoseconds() / 100;
    return {ClampTicks(kUnixEpochTicks + since), static_cast<std::uint8_t>(DateTimeKind::Utc)};
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::ToLocalTime() const {
    // Returning a local value unchanged keeps the offset from being added twice; any other kind is
    // read as UTC.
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
    // After an overflow t holds a wrapped number, so the sign of the span picks which end of the
    // range to use.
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

bool DateTime::IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<DateTime> DateTime::FromIso8601(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss, optional fraction of a second, optional Z: always UTC.
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
    // The length test must come first, since the later ones index up to position 16.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // A non-digit gives -1, which the range checks below reject.
    auto number = [&](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (text.size() > 19) {
        const std::string_view digits = text.substr(20);
        // Only a fraction of one to seven digits may follow the seconds, so an offset such as
        // +02:00 is refused.
        if (text[19] != '.' || digits.empty() || digits.size() > 7 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
        // Padding to seven digits turns the fraction into ticks: ".5" becomes 5000000, half a
        // second.
        for (std::size_t i = digits.size(); i < 7; ++i) fraction *= 10;
    }
    DateTime moment = FromParts(year, month, day, hour, minute, second, DateTimeKind::Utc);
    moment.ticks += fraction;
    return moment;
}

std::string DateTime::ToIso8601() const {
    // The text ends in Z, so the fields must come from the UTC moment. Fractions of a second are
    // dropped.
    const DateTime utc = ToUniversalTime();
    const Civil c = CivilFromDays(utc.ticks / TimeSpan::TicksPerDay);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, utc.Hour(),
                  utc.Minute(), utc.Second());
    return text;
}

std::int64_t DateTime::ToUnixNanoseconds() const {
    return (ToUniversalTime().ticks - kUnixEpochTicks) * 100;
}
