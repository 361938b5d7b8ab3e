#pragma once

#include "kit/records/UninstallRecord.h"
#include "kit/common/Calendar.h"

#include <optional>
#include <string>

namespace corvanta {

// The fixed texts of the uninstall history and what each record line says.
namespace HistoryText {

inline constexpr const char* title = "Uninstall History";
inline constexpr const char* subtitle =
    "Each entry preserves the pre-removal evidence, Trash destinations, failures, and post-removal rescan.";
inline constexpr const char* clearTitle = "Clear History…";
inline constexpr const char* clearSymbol = "trash";
inline constexpr const char* clearHelp =
    "Remove all recorded uninstall entries from this local log. This only clears the history you see here - it "
    "does not restore or delete anything on disk.";
inline constexpr const char* emptyTitle = "No History Yet";
inline constexpr const char* emptySymbol = "clock";
inline constexpr const char* emptyDescription = "Completed Trash operations will appear here.";
inline constexpr const char* unreadableTitle = "History Couldn't Be Read";
inline constexpr const char* unreadableSymbol = "exclamationmark.triangle";
inline constexpr const char* rowHelp =
    "Expand to review original paths, Trash destinations, failures, background-service actions, and the "
    "post-removal rescan.";
inline constexpr const char* deleteEntry = "Delete Entry";
inline constexpr const char* deleteEntrySymbol = "trash";
inline constexpr const char* loginItemsTitle = "Open Login Items Settings";
inline constexpr const char* loginItemsSymbol = "gear";
inline constexpr const char* loginItemsHelp =
    "Open System Settings to review persistent background-item registrations that another app cannot unregister.";
inline constexpr const char* followUpHelp =
    "A delayed re-check after the app was uninstalled. If a background helper recreated files, they show here and "
    "can be cleaned by re-analyzing the app.";
// The model's follow-up rescan runs this many seconds after a removal.
inline constexpr int followUpSeconds = 20;

}  // namespace HistoryText

// Shown in place of the empty history when the history file could not be read.
std::string unreadableDescription(const std::string& path);

// "<succeeded>/<total> moved".
std::string movedText(const UninstallRecord& record);
// The abbreviated date and shortened time: "Mar 5, 2024 at 2:07 PM".
std::string recordDateText(Date date, const Calendar& zone);

enum class LineTint { blue, green, red, secondary };

// One background-service operation of a record.
struct ServiceLine {
    std::string symbol;
    LineTint tint;
    std::string iconHelp;
    std::string title;  // the service identifier
    std::string detail;

    friend bool operator==(const ServiceLine&, const ServiceLine&) = default;
};
ServiceLine serviceLine(const BackgroundServiceOperation& operation);
bool showsLoginItemsButton(const UninstallRecord& record);

// One Trash operation of a record.
struct OperationLine {
    std::string symbol;
    LineTint tint;
    std::string iconHelp;
    std::string path;
    std::optional<std::string> trashLine;  // "Trash: <path>"
    std::optional<std::string> error;
    std::vector<std::string> names;  // the item's name and the paths its lines hold

    friend bool operator==(const OperationLine&, const OperationLine&) = default;
};
OperationLine operationLine(const TrashOperation& operation);

// "Check after removal: 3 matches left", when the record has that snapshot.
std::optional<std::string> checkAfterRemovalText(const UninstallRecord& record);

struct FollowUpLine {
    std::string text;  // "Follow-up rescan (~20s later): 1 match came back"
    bool warns;        // something came back

    friend bool operator==(const FollowUpLine&, const FollowUpLine&) = default;
};
std::optional<FollowUpLine> followUpLine(const UninstallRecord& record);

}  // namespace corvanta
