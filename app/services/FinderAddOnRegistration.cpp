/*
 * Checks that the file-manager extension is registered and re-adds it through the plug-in tool
 * when it is missing. Starting schedules a series of timed checks and then watches the bundle; a
 * change on disk leads to repeated looks until the new copy is whole, which triggers a fresh
 * series. The mutable state is touched only on the serial queue, so it needs no lock. Queued work
 * and the watch callback hold the state weakly and do nothing once the registration is gone.
 */
#include "app/services/FinderAddOnRegistration.h"

#include <algorithm>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

struct FinderAddOnRegistration::State : std::enable_shared_from_this<State> {
    SerialQueue& queue;
    Environment environment;
    std::unique_ptr<BundleWatch> stream;
    // The add-on executable last accepted as current; a different identity on disk means the copy
    // was replaced.
    std::optional<FileID> knownFile;
    // True while a chain of looks is under way, so a burst of change events starts just one chain.
    bool waitingForWhole = false;
    // Raised by each trigger; a delayed check carrying an older number does nothing.
    std::uint64_t generation = 0;
    int addsThisTrigger = 0;
    bool started = false;

    State(SerialQueue& queue, Environment environment) : queue(queue), environment(std::move(environment)) {}

    const std::string& bundlePath() const { return environment.bundlePath; }

    void note(const std::string& text) const { environment.logger->log("finder-addon", "add-on check: " + text); }

    void later(std::chrono::steady_clock::duration delay, std::function<void(State&)> work) {
        // weak_from_this works only because the state is owned by a shared_ptr; with a plain
        // object the lock would fail and no work would run.
        queue.asyncAfter(delay, [weak = weak_from_this(), work = std::move(work)] {
            if (const auto state = weak.lock()) work(*state);
        });
    }

    std::optional<FileID> executableFile(const std::string& addOn) const {
        const auto executable = FinderAddOnRegistration::executablePath(addOn);
        return executable ? environment.fileID(*executable) : std::nullopt;
    }

    void startOnQueue() {
        // Comparing with true lets an unknown answer go ahead like a writable volume.
        if (environment.volumeIsReadOnly(bundlePath()) == true) {
            note("skipped, the app runs from a read-only volume (" + bundlePath() + ")");
            return;
        }
        const auto addOn = addOnPath(bundlePath());
        if (!addOn) {
            note("no add-on in this copy (" + bundlePath() + "); nothing to check or watch");
            return;
        }
        // Recorded before the watch begins, otherwise the first unrelated change in the bundle
        // would look like a replacement.
        knownFile = executableFile(*addOn);
        trigger("launch");
        watchBundle();
    }

    void trigger(const std::string& why) {
        const std::uint64_t current = ++generation;
        addsThisTrigger = 0;
        // Delays count from the trigger, not from each other. A launch at 0 s plans checks at 4,
        // 8, 15 and 30 s; a replacement found at 10 s voids the last two and plans its own at 14,
        // 18, 25 and 40 s.
        for (std::size_t index = 0; index < checkDelays.size(); ++index) {
            later(checkDelays[index], [current, why, step = static_cast<int>(index) + 1](State& state) {
                if (state.generation == current) state.check(why, step);
            });
        }
    }

    void check(const std::string& why, int step) {
        const std::string prefix = "(" + why + ", " + std::to_string(step);
        // Looked up afresh each time, since the bundle may have changed since the trigger.
        const auto addOn = addOnPath(bundlePath());
        if (!addOn) {
            note(prefix + ") no add-on in the bundle on disk; nothing done");
            return;
        }
        const auto election = currentElection();
        const Processes processes = environment.runningProcesses(executablePath(*addOn));
        using FinderExtensionState::Election;
        // An enabled add-on is missing only if a file manager runs without it; one the registry
        // does not know is missing regardless of processes. Other elections, including unknown,
        // lead to no re-add.
        const bool missing = (election == Election::enabled && processes.fileManagerRuns && !processes.addOn) ||
                             election == Election::notFound;
        const std::string summary = "registry=" + std::string(FinderExtensionState::description(election)) +
                                    " finder=" + (processes.fileManagerRuns ? "true" : "false") +
                                    " addon=" + processes.addOn.value_or("none");
        if (!missing) {
            // A good result is logged only at the first and last of the four checks, to keep the
            // log short.
            if (step == 1 || step == 4) note(prefix + ") fine, " + summary);
            return;
        }
        // Counts 0, 1 and 2 still allow a re-add, so if the first three checks each re-added, the
        // fourth only logs that it is still missing.
        if (addsThisTrigger > 2) {
            note(prefix + ") still missing after " + std::to_string(addsThisTrigger) + " re-adds, " + summary);
            return;
        }
        ++addsThisTrigger;
        note(prefix + ") MISSING, " + summary + "; re-adding");
        add(*addOn, why + ", " + std::to_string(step));
    }

    FinderExtensionState::Election currentElection() const {
        const auto output = environment.commands->run(environment.pluginKitPath, {"-m", "-i", std::string(addOnID)});
        // A tool that gives no output object yields unknown, which check does not treat as
        // missing.
        if (!output) return FinderExtensionState::Election::unknown;
        return FinderExtensionState::election(*output, addOnID);
    }

    void add(const std::string& addOn, const std::string& why) const {
        // The outcome is only logged; the next scheduled check reads the registry again and shows
        // whether it helped.
        const CommandResult result = environment.commands->runWithStatus(environment.pluginKitPath, {"-a", addOn});
        if (result.status < 0) {
            note("(" + why + ") pluginkit did not start");
            return;
        }
        std::string text = "(" + why + ") pluginkit -a exit " + std::to_string(result.status);
        if (!result.output.empty()) text += " " + result.output;
        note(text + " " + addOn);
    }

    void watchBundle() {
        stream = environment.watch(bundlePath(), [weak = weak_from_this()] {
            const auto state = weak.lock();
            if (!state) return;
            // The callback may come from any thread, so it moves to the queue before touching
            // waitingForWhole.
            state->queue.async([weak] {
                const auto alive = weak.lock();
                if (!alive || alive->waitingForWhole) return;
                alive->waitingForWhole = true;
                alive->waitForWhole(1);
            });
        });
        // The launch checks are already scheduled by now and run even without a watch.
        if (!stream) note("could not watch " + bundlePath());
    }

    void waitForWhole(int attempt) {
        const auto addOn = addOnPath(bundlePath());
        const auto file = addOn ? executableFile(*addOn) : std::nullopt;
        if (!file) {
            retry(attempt, "no add-on at " + bundlePath() + " yet");
            return;
        }
        // The same device and inode mean the add-on executable was not swapped, so the chain ends
        // without new checks.
        if (knownFile == file) {
            waitingForWhole = false;
            return;
        }
        // Both the application and the add-on inside it must be complete, because a copy in
        // progress can have one finished before the other.
        if (environment.isWholeBundle(bundlePath()) && environment.isWholeBundle(*addOn)) {
            // Stored before the trigger so that later events from the same copy compare equal and
            // start no further series.
            knownFile = file;
            waitingForWhole = false;
            trigger("app replaced on disk");
            return;
        }
        retry(attempt, "the new copy is not whole yet");
    }

    void retry(int attempt, const std::string& reason) {
        // The first look is immediate and each later one waits a second, so look 180 gives up
        // after about three minutes. Clearing the flag lets a later change start a new chain.
        if (attempt >= maxWholeLooks) {
            note("gave up waiting after " + std::to_string(attempt) + " looks (" + reason + ")");
            waitingForWhole = false;
            return;
        }
        later(std::chrono::seconds(1), [attempt](State& state) { state.waitForWhole(attempt + 1); });
    }
};

FinderAddOnRegistration::FinderAddOnRegistration(SerialQueue& queue, Environment environment)
    : state_(std::make_shared<State>(queue, std::move(environment))) {}

FinderAddOnRegistration::~FinderAddOnRegistration() = default;

void FinderAddOnRegistration::start() {
    state_->queue.async([weak = std::weak_ptr(state_)] {
        const auto state = weak.lock();
        // Tested and set on the queue, so two quick calls to start cannot both pass. The flag
        // stays set even if startOnQueue returns early.
        if (!state || state->started) return;
        state->started = true;
        state->startOnQueue();
    });
}

std::optional<std::string> FinderAddOnRegistration::addOnPath(const std::string& bundlePath) {
    const std::string plugIns = bundlePath + "/Contents/PlugIns";
    const auto names = listDirectory(plugIns);
    if (!names) return std::nullopt;
    for (const std::string& name : names.value()) {
        if (paths::pathExtension(name) != "appex") continue;
        const std::string candidate = plugIns + "/" + name;
        const auto bundle = BundleReader::read(candidate);
        // A candidate that cannot be read or has another identifier is passed over, and the search
        // goes on.
        if (bundle && bundle->bundleIdentifier() == addOnID) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> FinderAddOnRegistration::executablePath(const std::string& bundlePath) {
    const auto bundle = BundleReader::read(bundlePath);
    if (!bundle) return std::nullopt;
    const auto name = bundle->string("CFBundleExecutable");
    if (!name) return std::nullopt;
    // The path comes from Info.plist alone; the file may not exist, which callers find out through
    // fileID or isWholeBundle.
    return bundlePath + "/Contents/MacOS/" + *name;
}

}  // namespace corvanta
