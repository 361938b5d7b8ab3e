#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/model/Executor.h"
#include "app/model/workers/TrashWatching.h"
#include "app/model/workers/VolumeEvents.h"
#include "kit/records/AnalysisSnapshot.h"
#include "kit/background-items/BackgroundItemsLoadResult.h"
#include "kit/common/CommandRunning.h"
#include "kit/orphans/DevArtifactInspector.h"
#include "kit/records/InstalledApplication.h"
#include "kit/orphans/OrphanScanner.h"
#include "kit/background-items/BackgroundItemNeutralizer.h"
#include "kit/trash/TrashLocator.h"
#include "kit/removal/PrivilegedRemovalError.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UserDefaults.h"
#include "shared/CVMoveResult.h"
#include "platform/logging/Logger.h"
#include "platform/volumes/MountTable.h"

namespace corvanta {

class AppModel;

// Every service of the model besides the ones its initialiser takes: where work runs, the settings,
// the system's tools, discovery and analysis, the scanners, volume events and the clock. The steps
// that run detached (discover, makeApplication, analyze, reanalyze) must be safe to call from any thread.
struct ModelEnvironment {
    using DiscoverStep = std::function<std::vector<InstalledApplication>()>;
    using MakeApplicationStep = std::function<InstalledApplication(const FileURL& bundleURL)>;
    using AnalyzeStep = std::function<AnalysisSnapshot(const InstalledApplication& application,
                                                       const std::vector<InstalledApplication>& coInstalled)>;
    // A fresh analysis under an identity taken earlier, so that it works once the bundle is gone;
    // `peers` are the other installed applications.
    using ReanalyzeStep = std::function<AnalysisSnapshot(const AppIdentity& identity, const FileURL& appURL,
                                                         const std::vector<InstalledApplication>& peers)>;

    std::shared_ptr<Executor> executor;
    std::shared_ptr<UserDefaults> defaults;           // the standard user defaults
    std::shared_ptr<const CommandRunning> commandRunner;  // launchctl and brew
    std::vector<std::string> brewPaths{"/opt/homebrew/bin/brew", "/usr/local/bin/brew"};
    DiscoverStep discover;
    MakeApplicationStep makeApplication;
    AnalyzeStep analyze;
    ReanalyzeStep reanalyze;
    OrphanScanner orphanScanner{};
    DevArtifactInspector devArtifactInspector{};
    std::string homeFolder;  // the user's home folder
    uid_t user = ::geteuid();  // who Corvanta runs as: what this user owns is never system-owned
    // The user's Trash folders, the home Trash first; what the Trash manager lists and changes.
    std::function<std::vector<TrashLocator::Root>()> trashRoots;
    std::shared_ptr<VolumeEvents> volumeEvents;  // absent: no volume events
    // The file systems mounted now; none when they cannot be read.
    std::function<std::optional<std::vector<MountEntry>>()> mountTable = [] { return readMountTable(); };
    TrashWatcherFactory makeTrashSentinel;
    std::function<Date()> now;
    // The weekly check's log lines (category "leftover-check").
    std::shared_ptr<Logger> logger;

    // What password-free readiness asks of the system. The application sets helperVersion (the
    // helper client's version request, blocking up to 10 s) and terminateApplication; the others
    // have their production values.
    struct PasswordFreeServices {
        std::function<bool()> fullDiskAccessProbe;  // no privacy database here: always granted
        std::function<Result<std::string, PrivilegedRemovalError>()> helperVersion;
        std::optional<int> macOSMajorVersion;  // none on this platform
        std::string applicationBundlePath;     // the folder that holds it names the setup's app folder
        std::string relaunchPath;              // what quitAndReopen starts again: the executable
        pid_t processID = 0;
        std::function<Result<Done, Errno>(const std::vector<std::string>& argv)> startDetached;
        std::function<void()> terminateApplication;
        // Whether this user may use the helper at all (HelperCallerPolicy); when not, password-free
        // removal is not available and protected items take the administrator prompt.
        std::function<bool()> mayUseHelper;
    };
    PasswordFreeServices passwordFree{};

    // What the Trash manager and turning off background items ask of the system; they run
    // detached. The application sets the two helper calls (each blocks up to the helper's wait;
    // nothing: the call failed); the others have their production values.
    struct TrashServices {
        std::function<std::optional<std::vector<CVMoveResult>>(const std::vector<std::string>& names)>
            reclaimTrashItems;
        std::function<std::optional<std::vector<CVMoveResult>>(const std::vector<std::string>& names, bool force)>
            deleteTrashItems;
        std::optional<std::string> helperTrash;  // the Trash folder the helper acts in, when any
        std::function<BackgroundItemsLoadResult()> loadBackgroundItems;  // the user's background-item records
        BackgroundItemNeutralizer::LeftoverRemover trashBackgroundItemLeftovers;
    };
    TrashServices trash{};

    // The application's services, with work run by `executor`: the preference file of
    // "com.dwo.corvanta", child processes, discovery of the standard folders, the default
    // analyzer, the home folder and Trash folders of this user, the mount table's volume events,
    // the system clock and syslog.
    static ModelEnvironment production(std::shared_ptr<Executor> executor);
};

}  // namespace corvanta
