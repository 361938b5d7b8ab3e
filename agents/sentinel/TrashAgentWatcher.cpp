/*
 * Turns change notices for a folder into reports of newly arrived application bundles. start()
 * records the names present and sets up the watch. Each notice is then passed to this object's
 * thread, where it restarts the debounce timer, and when that expires scan() compares the folder
 * with the recorded names. Those names are used on this thread alone, so they need no lock.
 */
#include "agents/sentinel/TrashAgentWatcher.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/foundation/DirectoryChangeWatcher.h"
#include "platform/foundation/DirectoryListing.h"
#include "shared/TrashBaseline.h"

namespace corvanta {
namespace {

bool hasAppSuffix(std::string name) {
    // Changes A to Z alone, so the match does not depend on the locale: "Foo.APP" counts as an
    // application name.
    std::ranges::transform(name, name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return name.ends_with(".app");
}

// A link named like a bundle is not a trashed application.
bool isRealDirectory(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TrashAgentWatcher::TrashAgentWatcher(FileURL trashURL, std::function<bool()> mainApplicationRuns, NewApp onNewApp,
                                     Note note)
    : trashURL_(std::move(trashURL)),
      mainApplicationRuns_(std::move(mainApplicationRuns)),
      onNewApp_(std::move(onNewApp)),
      note_(std::move(note)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(quietPeriodMilliseconds);
    QObject::connect(&debounce_, &QTimer::timeout, this, [this] { scan(); });
}

// Defined here because the unique_ptr member needs the complete DirectoryChangeWatcher type to
// delete it.
TrashAgentWatcher::~TrashAgentWatcher() = default;

std::set<std::string> TrashAgentWatcher::currentAppNames(const std::string& folder) {
    const auto names = listDirectory(folder);
    if (!names) return {};
    std::set<std::string> apps;
    for (const auto& name : names.value()) {
        if (hasAppSuffix(name)) apps.insert(name);
    }
    return apps;
}

bool TrashAgentWatcher::start() {
    // Taken before the watch begins: a bundle that lands in between is missing from the baseline
    // and can still show up as new in a later scan.
    knownAppNames_ = currentAppNames(trashURL_.path);
    // The watcher calls from its own thread; the look is timed on this object's thread.
    changes_ = DirectoryChangeWatcher::start(
        trashURL_.path, [this] { QMetaObject::invokeMethod(this, [this] { scheduleScan(); }, Qt::QueuedConnection); },
        note_);
    return changes_ != nullptr;
}

// Starting a running timer restarts it, so notices at 0, 100 and 300 ms lead to one scan at about
// 700 ms.
void TrashAgentWatcher::scheduleScan() { debounce_.start(); }

void TrashAgentWatcher::scan() {
    const auto current = currentAppNames(trashURL_.path);
    TrashBaselineStep step = advanceTrashBaseline(current, knownAppNames_, mainApplicationRuns_());
    // Stored before the callbacks run, and also when there is nothing to offer, so the next scan
    // compares with this look at the folder.
    knownAppNames_ = std::move(step.nextBaseline);
    for (const auto& name : step.toOffer) {
        const FileURL bundle = trashURL_.appending(name, true);
        if (isRealDirectory(bundle.path)) onNewApp_(bundle);
    }
}

}  // namespace corvanta
