/*
 * Turns instants into wall-clock fields and day numbers, with a fixed offset or through the local
 * zone. Day differences compare civil dates, not elapsed seconds, so a day of 23 or 25 hours still
 * counts as one.
 */
#include "kit/common/Calendar.h"

#include <algorithm>
#include <ctime>

namespace corvanta {
namespace {

CivilTime civilTimeOf(std::chrono::sys_seconds wallClock) {
    using namespace std::chrono;
    // floor rounds toward the past, which keeps the time of day non-negative before 1970: one
    // second before the epoch gives 1969-12-31 23:59:59.
    const auto dayStart = floor<days>(wallClock);
    const year_month_day date(dayStart);
    const hh_mm_ss time(wallClock - dayStart);
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<unsigned>(time.hours().count()),
            static_cast<unsigned>(time.minutes().count()),
            static_cast<unsigned>(time.seconds().count())};
}

std::chrono::sys_days dayOf(const CivilTime& time) {
    using namespace std::chrono;
    return sys_days(year(time.year) / month(time.month) / day(time.day));
}

}  // namespace

CivilTime Calendar::civilTime(Date date) const {
    using namespace std::chrono;
    const auto whole = floor<std::chrono::seconds>(date);
    if (offset_) return civilTimeOf(whole + *offset_);
    const std::time_t time = system_clock::to_time_t(whole);
    std::tm local{};
    // When the local conversion fails, the fields are those of UTC.
    if (::localtime_r(&time, &local) == nullptr) return civilTimeOf(whole);
    // tm counts years from 1900 and months from 0; a leap second's 60 is capped at 59.
    return {local.tm_year + 1900,
            static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_mday),
            static_cast<unsigned>(local.tm_hour),
            static_cast<unsigned>(local.tm_min),
            static_cast<unsigned>(std::min(local.tm_sec, 59))};
}

std::int64_t Calendar::daysBetweenStartsOfDays(Date from, Date to) const { return dayNumber(to) - dayNumber(from); }

std::int64_t Calendar::dayNumber(Date date) const { return dayOf(civilTime(date)).time_since_epoch().count(); }

}  // namespace corvanta
