#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileURL.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// Receives the requests that reach the running application from outside: hand-off URLs,
// opened application bundles and notification clicks.
class AppDelegate {
public:
    // The application named by a hand-off URL: the first "path" item, non-empty, standardised
    // lexically ("." and ".." folded, links left alone), whose last path component has the
    // extension "app" in any case. A relative path is taken against the current folder; whether
    // the bundle exists is left to the model.
    static std::optional<FileURL> applicationURL(std::string_view handoffURL);

    // True when the first "source" item is exactly "sentinel", the first "path" item is absolute
    // and applicationURL() of it is a folder of the user's directly inside `userTrash`, reached
    // without following any link from there: the only requests the Trash agent sends. Any other
    // sender asking for preselection gets a plain review.
    static bool isSentinelSource(std::string_view handoffURL, const std::string& userTrash);

    // Of the documents opened with the application, the first whose extension is "app" in any case.
    static std::optional<FileURL> firstApplication(const std::vector<std::string>& openedPaths);

    // What the file-manager action hands over: the first application among the paths, else the
    // first path (the model refuses what is not an application). Nothing without any path.
    static std::optional<FileURL> serviceChoice(const std::vector<std::string>& paths);
    static constexpr const char* noApplicationChosen = "Select an application to uninstall.";

    // How the headless weekly check hands a click on its notification to the application, which
    // the notification itself cannot reach: the notification's route as a hand-off URL.
    static constexpr const char* possibleOrphansURL = "corvanta://notification?cvRoute=possibleOrphans";
    // The user information a hand-off URL carries: its first "cvRoute" item, else nothing.
    static std::optional<PlistValue::Dictionary> notificationUserInfo(std::string_view handoffURL);
};

}  // namespace corvanta
