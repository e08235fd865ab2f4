/*
 * Converts between calendar dates, 100 ns ticks, Unix milliseconds and ISO 8601 text, and supplies
 * the current time from the machine or from a clock moved by hand. Ticks count local time, so the
 * calendar getters use them directly, while Unix time and differences between two times first
 * subtract the zone offset. Calendar conversion goes through a day count from 1970, shifted by
 * kEpochDays to the year 1 origin. The Clock functions share one g_clock, and while it is manual
 * Now returns its stored time.
 */
#include "core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace eng {

namespace {

// Howard Hinnant's civil-date algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day comes last in its year; January 1970 counts as part
    // of 1969.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years and keeps yoe in 0 to 399:
    // y = -1 gives era -1 and yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0, and (153 * n + 2) / 5 gives the days before month n: 31 for April, 61 for
    // May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 gives era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365; the last one keeps the era's
    // final day, 146096, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year that began the March before, so they get one
    // more.
    y = static_cast<int>(yy + (m <= 2));
}

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 719162;

struct ManualClock {
    bool manual = false;
    DateTime now;
};
ManualClock g_clock;

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int64_t fractionTicks,
                             int offsetMinutes) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
    DateTime t;
    t.ticks = days * kTicksPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond +
              fractionTicks;
    t.offsetMinutes = offsetMinutes;
    return t;
}

DateTime DateTime::FromUnixMilliseconds(int64_t ms, int offsetMinutes) {
    DateTime t;
    // One millisecond is 10,000 ticks; ms 0 with offset 60 gives 01:00 local time.
    t.ticks = kUnixEpochTicks + ms * 10'000 + static_cast<int64_t>(offsetMinutes) * 60 * kTicksPerSecond;
    t.offsetMinutes = offsetMinutes;
    return t;
}

int64_t DateTime::ToUnixMilliseconds() const {
    const int64_t utc = ticks - static_cast<int64_t>(offsetMinutes) * 60 * kTicksPerSecond;
    // One tick before 1970 makes rel -1 and the result -1 ms, where plain division would give 0.
    const int64_t rel = utc - kUnixEpochTicks;
    // Floor division so times before 1970 round down.
    return rel >= 0 ? rel / 10'000 : -((-rel + 9'999) / 10'000);
}

DateTime DateTime::AddSeconds(double seconds) const {
    DateTime t = *this;
    t.ticks += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
    return t;
}

double DateTime::SecondsSince(const DateTime& other) const {
    // 12:00+01:00 and 11:00+00:00 on one day are 0 seconds apart here, though operator== tells
    // them apart.
    const int64_t a = ticks - static_cast<int64_t>(offsetMinutes) * 60 * kTicksPerSecond;
    const int64_t b = other.ticks - static_cast<int64_t>(other.offsetMinutes) * 60 * kTicksPerSecond;
    return static_cast<double>(a - b) / kTicksPerSecond;
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay - kEpochDays, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay - kEpochDays, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay - kEpochDays, y, m, d);
    return d;
}
int DateTime::Hour() const { return static_cast<int>((ticks % kTicksPerDay) / (3600 * kTicksPerSecond)); }
int DateTime::Minute() const { return static_cast<int>((ticks % (3600 * kTicksPerSecond)) / (60 * kTicksPerSecond)); }
int DateTime::Second() const { return static_cast<int>((ticks % (60 * kTicksPerSecond)) / kTicksPerSecond); }

std::string DateTime::ToIso8601() const {
    int y, m, d;
    CivilFromDays(ticks / kTicksPerDay - kEpochDays, y, m, d);
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, m, d, Hour(), Minute(), Second());
    int64_t frac = ticks % kTicksPerSecond;
    if (frac != 0) {
        // Padding keeps the leading zeros: 1,200 ticks become 0001200 and are written as .00012.
        std::string digits = fmt::format("{:07}", frac);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        out += '.';
        out += digits;
    }
    const int off = offsetMinutes;
    const int a = off < 0 ? -off : off;
    out += fmt::format("{}{:02}:{:02}", off < 0 ? '-' : '+', a / 60, a % 60);
    return out;
}

std::optional<DateTime> DateTime::ParseIso8601(std::string_view s) {
    auto digits = [&](size_t pos, size_t n, int& out) {
        if (pos + n > s.size()) return false;
        int v = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = s[pos + i];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    int y, mo, d, h, mi, se;
    // The length test comes before the first direct index, so short text is rejected without
    // reading past its end.
    if (!digits(0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d) ||
        s[10] != 'T' || !digits(11, 2, h) || s[13] != ':' || !digits(14, 2, mi) || s[16] != ':' || !digits(17, 2, se))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return std::nullopt;
    size_t pos = 19;
    int64_t frac = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int n = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (n < 7) frac = frac * 10 + (s[pos] - '0');
            ++n;
            ++pos;
        }
        if (n == 0) return std::nullopt;
        // For .5, n is 1 and six multiplications turn 5 into 5,000,000 ticks. Digits past the
        // seventh were read but dropped, not rounded.
        for (int i = n; i < 7; ++i) frac *= 10;
    }
    int offset = 0;
    if (pos < s.size()) {
        if (s[pos] == 'Z') {
            ++pos;
        } else if (s[pos] == '+' || s[pos] == '-') {
            const int sign = s[pos] == '-' ? -1 : 1;
            int oh, om;
            if (!digits(pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(pos + 4, 2, om))
                return std::nullopt;
            // The sign covers hours and minutes together: -05:30 gives -330.
            offset = sign * (oh * 60 + om);
            pos += 6;
        } else {
            return std::nullopt;
        }
    }
    if (pos != s.size()) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, se, frac, offset);
}

int Clock::SystemOffsetMinutes() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC and includes daylight saving when it is in force.
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

DateTime Clock::Now() {
    if (g_clock.manual) return g_clock.now;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ticks100 = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    DateTime t;
    t.offsetMinutes = SystemOffsetMinutes();
    t.ticks =
        DateTime::kUnixEpochTicks + ticks100 + static_cast<int64_t>(t.offsetMinutes) * 60 * DateTime::kTicksPerSecond;
    return t;
}

// The offset that Now added is subtracted again, so the system clock's result does not depend on
// the zone.
int64_t Clock::UnixTimeMilliseconds() { return Now().ToUnixMilliseconds(); }

void Clock::UseSystemClock() { g_clock.manual = false; }
void Clock::SetManual(const DateTime& start) {
    g_clock.manual = true;
    g_clock.now = start;
}
bool Clock::IsManual() { return g_clock.manual; }
void Clock::Advance(double seconds) {
    // AddSeconds keeps the offset, so a manual clock stays in the zone it was started with.
    if (g_clock.manual) g_clock.now = g_clock.now.AddSeconds(seconds);
}

}  // namespace eng
