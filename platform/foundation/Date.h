#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

using Date = std::chrono::system_clock::time_point;

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the platform's reference date.
inline constexpr std::int64_t referenceDateOffsetSeconds = 978307200;

double secondsSinceReferenceDate(Date date);
Date dateFromReferenceSeconds(double seconds);
double secondsBetween(Date from, Date to);
Date addingSeconds(Date date, double seconds);

// "2026-12-16T08:00:00Z": UTC, whole seconds (fractions are dropped toward the past).
std::string formatISO8601(Date date);
// Accepts "Z", "+hh:mm", "+hhmm" or "+hh" offsets and optional fractional seconds. Years the
// clock cannot hold (before about 1678 or after 2262) saturate at its range.
std::optional<Date> parseISO8601(std::string_view text);

}  // namespace corvanta
