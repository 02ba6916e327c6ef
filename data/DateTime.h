// Calendar moments as 100-nanosecond ticks since 1 January of year 1 (Gregorian)
// plus a two-bit kind, and the spans between them. This is the form the save
// record stores (ticks in the low 62 bits, kind in the top two) and the form
// timestamps take in preference keys (decimal ticks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct TimeSpan {
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    std::int64_t ticks = 0;

    static constexpr TimeSpan FromSeconds(double s) {
        return {static_cast<std::int64_t>(s * TicksPerSecond)};
    }
    static constexpr TimeSpan FromDays(double d) { return {static_cast<std::int64_t>(d * TicksPerDay)}; }

    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / TicksPerHour; }
    constexpr double TotalDays() const { return static_cast<double>(ticks) / TicksPerDay; }
    // Whole components, truncated towards zero like the platform's span.
    constexpr int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }

    constexpr TimeSpan operator-() const { return {-ticks}; }
    constexpr TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

// A value type: the kind travels with the ticks but, as on the platform the save
// format comes from, ordering and differences look at the ticks only.
// operator== compares both, so a round trip that loses the kind is caught.
struct DateTime {
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 31 December 9999, 23:59:59.9999999
    static constexpr std::uint64_t TicksMask = 0x3FFF'FFFF'FFFF'FFFF;

    std::int64_t ticks = 0;
    // 0..3 as stored; 3 is the platform's "local, ambiguous daylight hour" form of Local.
    std::uint8_t kind = 0;

    static constexpr DateTime MinValue() { return {}; }
    static constexpr DateTime FromTicks(std::int64_t t, DateTimeKind k = DateTimeKind::Unspecified) {
        return {t, static_cast<std::uint8_t>(k)};
    }
    // The stored 64-bit form: ticks in the low 62 bits, kind in the top two.
    static constexpr DateTime FromBinaryRaw(std::uint64_t raw) {
        return {static_cast<std::int64_t>(raw & TicksMask), static_cast<std::uint8_t>(raw >> 62)};
    }
    constexpr std::uint64_t ToBinaryRaw() const {
        return (static_cast<std::uint64_t>(ticks) & TicksMask) | (static_cast<std::uint64_t>(kind & 3) << 62);
    }
    // Midnight, time of day removed. Years are 1..9999; out-of-range dates clamp.
    static DateTime FromDate(int year, int month, int day, DateTimeKind k = DateTimeKind::Unspecified);
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second,
                              DateTimeKind k = DateTimeKind::Unspecified);

    // A real calendar date within years 1..9999.
    static bool IsValidDate(int year, int month, int day);
    // "yyyy-MM-ddTHH:mm:ss[.fffffff][Z]", read as UTC; nullopt for anything else or a date that
    // does not exist.
    static std::optional<DateTime> FromIso8601(std::string_view text);

    // Device clock (engine::SystemClock: the system's, or started at a set moment).
    static DateTime UtcNow();
    static DateTime Now();  // local time zone
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    DateTimeKind Kind() const {
        return (kind & 2) ? DateTimeKind::Local : static_cast<DateTimeKind>(kind & 1);
    }
    constexpr bool IsMinValue() const { return ticks == 0; }
    DateTime Date() const { return {ticks - ticks % TimeSpan::TicksPerDay, kind}; }
    TimeSpan TimeOfDay() const { return {ticks % TimeSpan::TicksPerDay}; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks / TimeSpan::TicksPerSecond) % 60); }

    // Results are clamped to the representable range instead of failing.
    DateTime Add(TimeSpan span) const;
    DateTime AddSeconds(double s) const { return Add(TimeSpan::FromSeconds(s)); }
    DateTime AddDays(double d) const { return Add(TimeSpan::FromDays(d)); }

    TimeSpan operator-(const DateTime& o) const { return {ticks - o.ticks}; }
    DateTime operator+(TimeSpan s) const { return Add(s); }
    DateTime operator-(TimeSpan s) const { return Add(-s); }
    bool operator<(const DateTime& o) const { return ticks < o.ticks; }
    bool operator>(const DateTime& o) const { return ticks > o.ticks; }
    bool operator<=(const DateTime& o) const { return ticks <= o.ticks; }
    bool operator>=(const DateTime& o) const { return ticks >= o.ticks; }
    constexpr bool operator==(const DateTime&) const = default;

    // "yyyy-MM-dd HH:mm:ss" (for log lines).
    std::string ToString() const;
    // "yyyy-MM-ddTHH:mm:ssZ" of this moment in UTC (a local time is converted first).
    std::string ToIso8601() const;
    std::int64_t ToUnixNanoseconds() const;
    // Preference-key form: invariant decimal ticks.
    std::string TicksText() const { return std::to_string(ticks); }
};
