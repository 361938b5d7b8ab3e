#pragma once

#include <cstdint>
#include <string>

#include "kit/common/Calendar.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// Date texts of the Trash manager.
struct DateFormat {
    // Whole days from the start of `from`'s day to the start of `to`'s day; 0 when below 1.
    static std::int64_t daysBetween(Date from, Date to, const Calendar& calendar);
    // "Today", "Yesterday", "3 days ago", "1 week ago", "2 weeks ago", "1 month ago", "2 years ago", …
    static std::string relativeTrashed(Date trashed, Date now, const Calendar& calendar);
    // "2024-03-05 14:07" on the wall clock of the calendar's zone, digits as in the POSIX locale.
    static std::string absolute(Date date, const Calendar& zone);
};

}  // namespace corvanta
