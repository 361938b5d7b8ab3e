/*
 * Moves time points to and from plain seconds and ISO 8601 text. Arithmetic on seconds goes
 * through addingSeconds, which clamps as a double before converting to clock ticks. The parser
 * consumes its text from the front with small helpers, checks the fields and subtracts the offset
 * to reach UTC. It stays in whole seconds until it knows whether the result fits the clock's
 * narrower range.
 */
#include "platform/foundation/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvanta {
namespace {

using namespace std::chrono;

// Takes exactly `count` digits off the front; on failure both `text` and `out` are left as they
// were.
bool readDigits(std::string_view& text, std::size_t count, int& out) {
    if (text.size() < count) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    text.remove_prefix(count);
    return true;
}

// The clock counts nanoseconds in 64 bits (about ±292 years around 1970).
constexpr double clockLimitSeconds = 9.2e9;

Date saturatingDate(sys_seconds time) {
    const auto limit = static_cast<std::int64_t>(clockLimitSeconds);
    // Clamped while still in seconds: converting a far year to the clock's finer ticks first would
    // overflow.
    return Date(seconds(std::clamp<std::int64_t>(time.time_since_epoch().count(), -limit, limit)));
}

bool isWithinClock(sys_seconds time) { return std::abs(time.time_since_epoch().count()) < clockLimitSeconds; }

// Consumes the character only when it matches, so it also serves to test for an optional one.
bool expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

double secondsSinceReferenceDate(Date date) {
    return duration<double>(date.time_since_epoch()).count() - static_cast<double>(referenceDateOffsetSeconds);
}

Date dateFromReferenceSeconds(double seconds) {
    return addingSeconds(Date(std::chrono::seconds{referenceDateOffsetSeconds}), seconds);
}

double secondsBetween(Date from, Date to) { return duration<double>(to - from).count(); }

Date addingSeconds(Date date, double seconds) {
    // Saturate at the clock's range, never overflow.
    const double target = duration<double>(date.time_since_epoch()).count() + seconds;
    // NaN would pass through the clamp, and converting it to integer ticks is undefined;
    // infinities are clamped like other large values.
    if (std::isnan(target)) return date;
    const double clamped = std::clamp(target, -clockLimitSeconds, clockLimitSeconds);
    return Date(duration_cast<system_clock::duration>(duration<double>(clamped)));
}

std::string formatISO8601(Date date) {
    // floor keeps the time of day non-negative before 1970 too: half a second before the epoch
    // gives 1969-12-31T23:59:59Z.
    const auto day = floor<days>(date);
    const year_month_day ymd{day};
    const hh_mm_ss time{floor<seconds>(date - day)};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<Date> parseISO8601(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDigits(text, 4, y) || !expect(text, '-') || !readDigits(text, 2, mo) || !expect(text, '-') ||
        !readDigits(text, 2, d) || !expect(text, 'T') || !readDigits(text, 2, h) || !expect(text, ':') ||
        !readDigits(text, 2, mi) || !expect(text, ':') || !readDigits(text, 2, s))
        return std::nullopt;
    double fraction = 0;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        double scale = 0.1;
        std::size_t digits = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            // Each digit weighs a tenth of the one before: ".25" adds 2 × 0.1 and 5 × 0.01.
            fraction += (text.front() - '0') * scale;
            scale /= 10;
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
    }
    int offsetSeconds = 0;
    if (expect(text, 'Z')) {
    } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        int oh = 0, om = 0;
        if (!readDigits(text, 2, oh)) return std::nullopt;
        if (!text.empty()) {
            // The result is ignored because the colon is optional; once anything follows the
            // hours, two minute digits are required.
            expect(text, ':');
            if (!readDigits(text, 2, om)) return std::nullopt;
        }
        if (oh > 23 || om > 59) return std::nullopt;
        // "+02:30" gives 9000, which is subtracted below, so 10:00 there becomes 07:30 UTC.
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (!text.empty()) return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // A day the month lacks fails ok(). Second 60 is let through for leap seconds and runs on into
    // the next minute.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    const sys_seconds base = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - seconds{offsetSeconds};
    return isWithinClock(base) ? addingSeconds(Date(base), fraction) : saturatingDate(base);
}

}  // namespace corvanta
