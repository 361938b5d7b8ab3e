/*
 * Turns a delete report into one sentence for the user. `message` picks the wording from the
 * cleared and kept counts, and asks for the reasons only when something was kept.
 */
#include "app/model/results/DeleteResult.h"

#include <utility>
#include <vector>

#include "platform/foundation/ByteCountFormatter.h"

namespace corvanta {
namespace {

// Why items were kept, in the order the sentence names them: "2 locked, 1 failed".
std::string keptDetail(const DeleteReport& report) {
    const BlockerBreakdown blocked = report.blockerBreakdown();
    const std::pair<int, const char*> parts[] = {
        {blocked.system, " system-owned (need the password-free helper)"},
        {blocked.runningApp, " in use by a running app"},
        {blocked.locked, " locked"},
        {blocked.busy, " in use"},
        {blocked.permission, " not permitted"},
        {report.failedCount(), " failed"},
    };
    std::string detail;
    for (const auto& [count, words] : parts) {
        // Zero counts are left out, so a comma stands only between reasons that are named.
        if (count <= 0) continue;
        if (!detail.empty()) detail += ", ";
        detail += std::to_string(count) + words;
    }
    return detail;
}

}  // namespace

std::string DeleteResult::message() const {
    const int cleared = report.clearedCount();
    const int kept = report.blockedCount() + report.failedCount();
    const std::string freed = formatByteCount(report.bytesReclaimed());
    // An empty report also lands here and reads "Deleted 0 items".
    if (kept == 0) {
        if (cleared == 1) return "Deleted 1 item and freed " + freed + ".";
        return "Deleted " + std::to_string(cleared) + " items and freed " + freed + ".";
    }
    if (cleared == 0) return "Nothing was deleted - " + keptDetail(report) + ".";
    // With 3 cleared, 2 locked and 1 failed, this gives "Deleted 3 items and freed ...", then
    // "Kept 3: 2 locked, 1 failed."
    return "Deleted " + std::to_string(cleared) + " item" + (cleared == 1 ? "" : "s") + " and freed " + freed +
           ". Kept " + std::to_string(kept) + ": " + keptDetail(report) + ".";
}

}  // namespace corvanta
