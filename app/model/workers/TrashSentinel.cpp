/*
 * Finds application bundles that newly appear in a Trash folder by comparing successive directory
 * listings. A folder change goes from the watcher callback through the executor to the main
 * thread, where it restarts a quiet period; the look that outlasts it runs as a background task
 * and reports names the baseline lacks. Callbacks hold the shared state weakly, so pending work
 * lapses once the sentinel is gone. The generation belongs to the main thread, while a mutex
 * guards the baseline, which start and background looks both replace.
 */
#include "app/model/workers/TrashSentinel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryChangeWatcher.h"

namespace corvanta {
namespace {

bool hasAppSuffix(std::string name) {
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.ends_with(".app");
}

// An unlistable folder reads as empty.
std::set<std::string> currentAppNames(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (hasAppSuffix(name)) names.insert(std::move(name));
    }
    // A listing that breaks off partway is dropped whole, not returned half filled.
    return error ? std::set<std::string>{} : names;
}

}  // namespace

struct TrashSentinel::State {
    FileURL trashURL;
    Report onNewApp;
    std::shared_ptr<Executor> executor;
    std::function<Date()> now;
    std::function<void(const std::string&)> note;

    // Main thread only: a look fires only when no later change or stop has moved the generation on.
    bool watching = false;
    std::uint64_t generation = 0;

    std::mutex baselineMutex;
    std::set<std::string> knownAppNames;

    void scheduleLook(const std::shared_ptr<State>& self) {
        if (!watching) return;
        // With changes at 0 and 300 ms, the timer due at 400 ms finds a newer generation and gives
        // up; the one due at 700 ms matches and looks.
        const std::uint64_t scheduled = ++generation;
        executor->postAfter(quietPeriod, [weak = std::weak_ptr<State>(self), scheduled] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->generation != scheduled) return;
            state->executor->detach(TaskPriority::utility, [weak] {
                if (const std::shared_ptr<State> alive = weak.lock()) alive->look();
            });
        });
    }

    void look() {
        // Held through the reports as well, so overlapping looks run in turn and each compares
        // against the baseline the previous one left.
        const std::scoped_lock lock(baselineMutex);
        const std::set<std::string> current = currentAppNames(trashURL.path);
        std::vector<std::string> added;
        // Both inputs must be sorted, which std::set guarantees.
        std::ranges::set_difference(current, knownAppNames, std::back_inserter(added));
        // Names that left drop out of the baseline, so a bundle trashed again is reported again.
        knownAppNames = current;
        for (const std::string& name : added) {
            const FileURL url = trashURL.appending(name, true);
            std::error_code error;
            // A link named like a bundle is not an application; it stays in the baseline all the same.
            if (!std::filesystem::is_directory(std::filesystem::symlink_status(url.path, error))) continue;
            // A bundle that cannot be read is still reported, just without an identifier.
            std::optional<std::string> identifier;
            if (const std::optional<BundleInfo> bundle = BundleReader::read(url.path)) {
                identifier = bundle->bundleIdentifier();
            }
            onNewApp(TrashedItem{.originalPath = std::nullopt,
                                 .currentTrashURL = url,
                                 .bundleIdentifier = std::move(identifier),
                                 .isDirectory = true,
                                 .movedAt = now()});
        }
    }
};

TrashSentinel::TrashSentinel(FileURL trashURL, Report onNewApp, std::shared_ptr<Executor> executor,
                             std::function<Date()> now, std::function<void(const std::string& line)> note)
    : state_(std::make_shared<State>()) {
    state_->trashURL = std::move(trashURL);
    state_->onNewApp = std::move(onNewApp);
    state_->executor = std::move(executor);
    state_->now = std::move(now);
    state_->note = std::move(note);
}

TrashSentinel::~TrashSentinel() { stop(); }

void TrashSentinel::start() {
    if (changes_) return;
    {
        // The baseline comes before the watch, so a bundle landing between the two counts as new
        // at the next look.
        const std::scoped_lock lock(state_->baselineMutex);
        state_->knownAppNames = currentAppNames(state_->trashURL.path);
    }
    state_->watching = true;
    changes_ = DirectoryChangeWatcher::start(
        state_->trashURL.path,
        [weak = std::weak_ptr<State>(state_), executor = state_->executor] {
            executor->post([weak] {
                if (const std::shared_ptr<State> state = weak.lock()) state->scheduleLook(state);
            });
        },
        state_->note);
}

void TrashSentinel::stop() {
    changes_.reset();
    state_->watching = false;
    // A timer still waiting out its quiet period now finds a different generation and starts no
    // look.
    ++state_->generation;
}

}  // namespace corvanta
