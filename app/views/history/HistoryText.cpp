/*
 * Turns the stored results of an uninstall into the words, symbols and tints that the history rows
 * show. The functions keep no state and touch no widgets; they work from their arguments and fixed
 * texts. Where one returns an empty optional, the record lacks that snapshot and the caller leaves
 * the line out.
 */
#include "app/views/history/HistoryText.h"

#include "kit/trash/LeftoverRowText.h"

#include <array>

namespace corvanta {

std::string unreadableDescription(const std::string& path) {
    return "Corvanta couldn't read its history file, " + path +
           ". The file is kept aside, unchanged; new uninstalls are recorded in a fresh history and never written over "
           "it.";
}

std::string movedText(const UninstallRecord& record) {
    // Three operations of which two succeeded give "2/3 moved"; a record without operations has 0
    // as its total.
    return std::to_string(record.succeededCount()) + "/" + std::to_string(record.operations.size()) + " moved";
}

std::string recordDateText(Date date, const Calendar& zone) {
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const CivilTime time = zone.civilTime(date);
    // Hours 0 and 12 both leave remainder 0 and are shown as 12: 0:05 becomes "12:05 AM" and 12:05
    // becomes "12:05 PM", while 14:07 becomes "2:07 PM".
    const unsigned hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    const std::string minute = (time.minute < 10 ? "0" : "") + std::to_string(time.minute);
    // Months count from 1, so March, month 3, reads index 2. The remainder keeps a number above 12
    // inside the array.
    return std::string(months[(time.month - 1) % 12]) + " " + std::to_string(time.day) + ", " +
           std::to_string(time.year) + " at " + std::to_string(hour12) + ":" + minute +
           (time.hour < 12 ? " AM" : " PM");
}

ServiceLine serviceLine(const BackgroundServiceOperation& operation) {
    // A paused service is settled here, whatever its registration flag or error text says.
    if (operation.paused) {
        return {"pause.circle.fill", LineTint::blue, "This related background service was paused before removal.",
                operation.serviceIdentifier,
                "Related user background service paused before removal. Its persistent registration may still "
                "require review in System Settings."};
    }
    const std::string help = "This background service was not active or could not be paused.";
    // The recorded error is used for a registered service alone, with a general sentence when
    // there is none. For an unregistered one any error text is ignored.
    const std::string detail = operation.wasRegistered
                                   ? operation.errorDescription.value_or("Background service could not be paused.")
                                   : "Background service was not registered at removal time.";
    return {"info.circle", LineTint::secondary, help, operation.serviceIdentifier, detail};
}

bool showsLoginItemsButton(const UninstallRecord& record) {
    if (!record.backgroundServiceOperations) return false;
    // One registered service is enough, even if it was paused, because pausing does not remove its
    // registration.
    for (const auto& operation : *record.backgroundServiceOperations)
        if (operation.wasRegistered) return true;
    return false;
}

OperationLine operationLine(const TrashOperation& operation) {
    // The four empty values stand for path, trashLine, error and names, in the order the struct
    // declares them; they are filled in below.
    OperationLine line = operation.succeeded
                             ? OperationLine{"checkmark.circle.fill", LineTint::green,
                                             "This item was moved to Trash successfully.", {}, {}, {}, {}}
                             : OperationLine{"xmark.octagon.fill", LineTint::red,
                                             "This item was not moved; expand the details to read the error.", {}, {},
                                             {}, {}};
    line.path = operation.originalURL.path;
    // These are the strings that the Trash and error lines may contain; the destination joins them
    // below when there is one.
    line.names = {operation.originalURL.lastPathComponent(), line.path};
    if (operation.trashedURL) {
        line.trashLine = "Trash: " + operation.trashedURL->path;
        line.names.push_back(operation.trashedURL->path);
    }
    line.error = operation.errorDescription;
    return line;
}

std::optional<std::string> checkAfterRemovalText(const UninstallRecord& record) {
    // Only a missing snapshot drops the line; one without findings still reports a count of 0.
    if (!record.postRemovalSnapshot) return std::nullopt;
    return "Check after removal: " +
           countLabel(std::int64_t(record.postRemovalSnapshot->findings.size()), "match", "matches") + " left";
}

std::optional<FollowUpLine> followUpLine(const UninstallRecord& record) {
    if (!record.followUpSnapshot) return std::nullopt;
    // With 0 findings the line is still returned but `warns` is false; from 1 upwards it is true.
    const auto found = std::int64_t(record.followUpSnapshot->findings.size());
    return FollowUpLine{"Follow-up rescan (~" + std::to_string(HistoryText::followUpSeconds) +
                            "s later): " + countLabel(found, "match", "matches") + " came back",
                        found > 0};
}

}  // namespace corvanta
