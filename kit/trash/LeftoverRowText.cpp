/*
 * Words a row's size and date for display; the caller passes in the current time and calendar, so
 * neither is looked up here.
 */
#include "kit/trash/LeftoverRowText.h"

#include "kit/trash/DateFormat.h"
#include "platform/foundation/ByteCountFormatter.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {

std::string sizeText(const LeftoverRow& row) { return row.sizeBytes ? formatByteCount(*row.sizeBytes) : "-"; }

std::string dateText(const LeftoverRow& row, Date now, const Calendar& calendar) {
    if (!row.dateTrashed) return "Date unknown";
    return "Trashed " + text::lowercased(DateFormat::relativeTrashed(*row.dateTrashed, now, calendar));
}

std::optional<std::string> dateTooltip(const LeftoverRow& row, const Calendar& zone) {
    if (!row.dateTrashed) return std::nullopt;
    return "Moved to the Trash on " + DateFormat::absolute(*row.dateTrashed, zone);
}

std::string countLabel(std::int64_t count, const std::string& singular, const std::optional<std::string>& plural) {
    // Only exactly 1 is singular. Without a plural given, an "s" is added: 2 with "item" gives "2
    // items", but "entry" would give "2 entrys", so such nouns need theirs passed.
    const std::string noun = count == 1 ? singular : plural ? *plural : singular + "s";
    return std::to_string(count) + " " + noun;
}

}  // namespace corvanta
