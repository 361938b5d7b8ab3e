#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/foundation/Date.h"

namespace corvanta {

// A date's fields on the wall clock of a calendar's zone.
struct CivilTime {
    int year = 1970;
    unsigned month = 1;  // 1…12
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The Gregorian calendar in one time zone, for whole-day differences and wall-clock texts.
class Calendar {
public:
    // The process's local time zone (TZ), as the user's current calendar.
    static Calendar current() { return Calendar(std::nullopt); }
    // A zone at a fixed offset east of UTC, for tests.
    static Calendar fixedOffset(std::chrono::seconds offset) { return Calendar(offset); }

    CivilTime civilTime(Date date) const;
    // The day component of the difference from the start of `from`'s day to the start of `to`'s day;
    // negative when `to` falls on an earlier day.
    std::int64_t daysBetweenStartsOfDays(Date from, Date to) const;
    // The number of the date's day on the wall clock, counted from 1970-01-01; differences of two
    // are daysBetweenStartsOfDays.
    std::int64_t dayNumber(Date date) const;

private:
    explicit Calendar(std::optional<std::chrono::seconds> offset) : offset_(offset) {}

    std::optional<std::chrono::seconds> offset_;  // absent: the local zone
};

}  // namespace corvanta
