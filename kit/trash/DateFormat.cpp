/*
 * Words the age of a trashed item from a count of calendar days, stepping up through weeks, months
 * and years as it grows, and prints a moment as a wall-clock stamp. Day boundaries and clock time
 * both come from the calendar passed in.
 */
#include "kit/trash/DateFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvanta {
namespace {

constexpr double daysPerMonth = 30.44;
constexpr double daysPerYear = 365.25;

std::string countAgo(std::int64_t count, const char* singular, const char* plural) {
    return count < 2 ? std::string("1 ") + singular + " ago" : std::to_string(count) + " " + plural + " ago";
}

}  // namespace

std::int64_t DateFormat::daysBetween(Date from, Date to, const Calendar& calendar) {
    // A trashing date later than now counts as 0 days, so relativeTrashed calls it "Today".
    return std::max<std::int64_t>(0, calendar.daysBetweenStartsOfDays(from, to));
}

std::string DateFormat::relativeTrashed(Date trashed, Date now, const Calendar& calendar) {
    const std::int64_t days = daysBetween(trashed, now, calendar);
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    if (days < 7) return std::to_string(days) + " days ago";
    if (days < 14) return "1 week ago";
    if (days < 28) return std::to_string(days / 7) + " weeks ago";
    // At least 28 days get here, and 28 / 30.44 rounds to 1, not 0. 350 days still give 11 months;
    // 351 round to 12 and go on to 1 year.
    const auto months = static_cast<std::int64_t>(std::round(static_cast<double>(days) / daysPerMonth));
    if (months <= 11) return countAgo(months, "month", "months");
    const auto years = static_cast<std::int64_t>(std::round(static_cast<double>(days) / daysPerYear));
    return countAgo(years, "year", "years");
}

std::string DateFormat::absolute(Date date, const Calendar& zone) {
    const CivilTime time = zone.civilTime(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u", time.year, time.month, time.day, time.hour,
                  time.minute);
    return text;
}

}  // namespace corvanta
