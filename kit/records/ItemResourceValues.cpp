#include "kit/records/ItemResourceValues.h"

#include <sys/stat.h>

#include <ctime>

namespace corvanta {
namespace {

struct WallClock {
    std::chrono::sys_days day;
    std::chrono::seconds timeOfDay;
};

// The local date and time of day; UTC when the zone cannot be applied.
WallClock wallClock(Date date) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(date);
    const std::time_t time = system_clock::to_time_t(whole);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
        const auto day = floor<days>(whole);
        return {day, whole - day};
    }
    const sys_days day{year(local.tm_year + 1900) / month(static_cast<unsigned>(local.tm_mon + 1)) /
                       std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    return {day, hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec)};
}

}  // namespace

ItemResourceValues ItemResourceValues::read(const FileURL& url) {
    struct stat info {};
    if (::lstat(url.path.c_str(), &info) != 0) return {};
    const Date modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) +
                          std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    // The platform reports no sizes for a folder: its own block says nothing of what it holds.
    if (S_ISDIR(info.st_mode)) return {std::nullopt, modified, std::nullopt};
    return {static_cast<std::int64_t>(info.st_size), modified, static_cast<std::int64_t>(info.st_blocks) * 512};
}

std::int64_t wholeDaysBetween(Date from, Date to) {
    if (to < from) return -wholeDaysBetween(to, from);
    const WallClock start = wallClock(from);
    const WallClock end = wallClock(to);
    std::int64_t days = (end.day - start.day).count();
    // A day is only whole once the same time of day is reached again.
    if (days > 0 && end.timeOfDay < start.timeOfDay) --days;
    return days;
}

}  // namespace corvanta
