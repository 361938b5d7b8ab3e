#pragma once

#include <optional>
#include <string>

#include "kit/common/Calendar.h"
#include "kit/trash/LeftoverRow.h"

namespace corvanta {

// "-" when the size is unknown; otherwise the file-style byte count ("Zero KB" for 0).
std::string sizeText(const LeftoverRow& row);
// "Date unknown", or "Trashed " + the lower-cased relative date ("Trashed today", "Trashed 3 days ago").
std::string dateText(const LeftoverRow& row, Date now, const Calendar& calendar);
// "Moved to the Trash on 2024-03-05 14:07" in the calendar's zone; absent without a date.
std::optional<std::string> dateTooltip(const LeftoverRow& row, const Calendar& zone);

// A count and its noun: "1 item", "0 items", "-1 items", "2 entries" (with the plural given).
std::string countLabel(std::int64_t count, const std::string& singular,
                       const std::optional<std::string>& plural = std::nullopt);

}  // namespace corvanta
