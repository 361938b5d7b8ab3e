#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/foundation/FileURL.h"

namespace corvanta {

class DirectoryChangeWatcher;

// Watches the Trash folder for application bundles that newly land in it while Corvanta is not
// running, from before the folder exists and across its deletion and re-creation. Everything
// present at start is the baseline and never reported; a burst of changes ends in one look after
// `quietPeriod` of quiet. A watch that cannot be set up is noted and tried again. Lives on the
// thread of its Qt event loop.
class TrashAgentWatcher : public QObject {
public:
    static constexpr int quietPeriodMilliseconds = 400;

    using NewApp = std::function<void(const FileURL& bundleURL)>;

    using Note = std::function<void(const std::string& line)>;

    TrashAgentWatcher(FileURL trashURL, std::function<bool()> mainApplicationRuns, NewApp onNewApp, Note note);
    ~TrashAgentWatcher() override;

    // Takes the baseline and starts watching; false (noted) only when no watch can be made at all.
    bool start();

    // The ".app" names (any case, kept as they are) directly in the folder; none when it cannot be listed.
    static std::set<std::string> currentAppNames(const std::string& folder);

private:
    void scheduleScan();
    void scan();

    FileURL trashURL_;
    std::function<bool()> mainApplicationRuns_;
    NewApp onNewApp_;
    Note note_;
    std::set<std::string> knownAppNames_;
    QTimer debounce_;
    std::unique_ptr<DirectoryChangeWatcher> changes_;  // last, so it stops before the rest goes
};

}  // namespace corvanta
