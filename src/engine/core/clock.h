// Wall-clock time: the local date-time and the Unix time. Injectable, so tests and the
// simulator can start it anywhere and move it by hand.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A local date-time: 100 ns ticks since 0001-01-01T00:00:00 local, and that zone's UTC offset.
struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // Ticks of 1970-01-01T00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    int offsetMinutes = 0;

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int64_t fractionTicks = 0, int offsetMinutes = 0);
    static DateTime FromUnixMilliseconds(int64_t ms, int offsetMinutes);

    int64_t ToUnixMilliseconds() const;
    DateTime AddSeconds(double seconds) const;
    // Seconds from `other` to this, both taken in UTC.
    double SecondsSince(const DateTime& other) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // "2026-12-22T21:42:26.1234567+01:00": fraction up to seven digits, trailing zeros dropped.
    std::string ToIso8601() const;
    // Accepts what ToIso8601 writes, a "Z" suffix, or no offset (taken as +00:00).
    static std::optional<DateTime> ParseIso8601(std::string_view text);

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Clock {
public:
    // Local time now.
    static DateTime Now();
    // Unix time in milliseconds.
    static int64_t UnixTimeMilliseconds();

    // Follow the machine's clock and zone (the default).
    static void UseSystemClock();
    // Stand still at `start` until advanced.
    static void SetManual(const DateTime& start);
    static bool IsManual();
    // Moves a manual clock (negative goes back); ignored by the system clock.
    static void Advance(double seconds);
    // The machine zone's current UTC offset in minutes.
    static int SystemOffsetMinutes();
};

}  // namespace eng
