/*
 * Brings back launchd jobs that an uninstall record lists as registered, once their definition
 * files have been restored. restoreJobs gathers the labels of each record, candidatePlists narrows
 * that record's trash operations to acceptable paths, and restoreJob picks the definition whose
 * label matches, checks its program and only then runs launchd commands. Definitions and program
 * files are checked through two injected functions, readPlist_ and fileExists_. A label without a
 * usable definition gets no outcome.
 */
#include "kit/background-items/BackgroundServiceRestorer.h"

#include "kit/records/LaunchdLabel.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

// A launch-agent definition is small; anything larger is not one.
constexpr std::size_t maxDefinitionBytes = 1024 * 1024;

// Null both for an absent key and for a value that is not text. The pointer refers into plist, so
// it must not outlive it.
const std::string* textFor(const PlistValue::Dictionary& plist, const char* key) {
    const auto found = plist.find(key);
    return found == plist.end() ? nullptr : found->second.string();
}

}  // namespace

BackgroundServiceRestorer::BackgroundServiceRestorer(const CommandRunning& runner, std::uint32_t uid,
                                                     FileURL homeDirectory, PlistReader readPlist,
                                                     ExistenceCheck fileExists)
    : launchd_(runner, uid),
      homeDirectory_(std::move(homeDirectory)),
      readPlist_(std::move(readPlist)),
      fileExists_(std::move(fileExists)) {}

std::optional<PlistValue::Dictionary> BackgroundServiceRestorer::readPlistFromDisk(const std::string& path) {
    auto value = readPropertyListFile(path, maxDefinitionBytes);
    if (!value || !value.value().dictionary()) return std::nullopt;
    // Returns a copy, since the parsed value is local and ends with this call.
    return *value.value().dictionary();
}

// A textual Program wins even when it is unusable: if it is relative, ProgramArguments is not
// tried. Otherwise the first argument counts, so "/usr/bin/env" followed by "tool" gives
// "/usr/bin/env".
std::optional<std::string> BackgroundServiceRestorer::program(const PlistValue::Dictionary& plist) {
    std::optional<std::string> path;
    if (const std::string* program = textFor(plist, "Program")) {
        path = *program;
    } else if (const auto arguments = plist.find("ProgramArguments"); arguments != plist.end()) {
        const PlistValue::Array* list = arguments->second.array();
        if (list && !list->empty()) {
            bool allTexts = true;
            // One argument that is not text disqualifies the whole list, even if the first is
            // fine.
            for (const PlistValue& argument : *list) allTexts = allTexts && argument.string();
            if (allTexts) path = *list->front().string();
        }
    }
    if (!path || !path->starts_with('/')) return std::nullopt;
    return path;
}

std::vector<std::string> BackgroundServiceRestorer::candidatePlists(const UninstallRecord& record,
                                                                    const std::set<std::string>& restoredPaths,
                                                                    const std::string& agentsFolder) {
    std::vector<std::string> candidates;
    for (const TrashOperation& operation : record.operations) {
        if (!operation.succeeded || operation.originalURL.pathExtension() != "plist") continue;
        // The comparisons below are on exact strings, so restoredPaths must hold standardized
        // paths too.
        const std::string path = paths::standardized(operation.originalURL.path);
        // History records are outside input: only a definition that came back into the user's own
        // agents folder may be handed to launchd.
        if (restoredPaths.contains(path) && paths::deletingLastPathComponent(path) == agentsFolder)
            candidates.push_back(path);
    }
    return candidates;
}

std::optional<BackgroundServiceRestoreOutcome> BackgroundServiceRestorer::restoreJob(
    const std::string& label, const std::vector<std::string>& candidates) const {
    for (const std::string& plistPath : candidates) {
        const auto plist = readPlist_(plistPath);
        if (!plist) continue;
        const std::string* plistLabel = textFor(*plist, "Label");
        // The label inside the file decides, not the file's name.
        if (!plistLabel || *plistLabel != label) continue;
        const auto programPath = program(*plist);
        // The first definition with the right label settles the matter: if its program is missing,
        // later candidates are not tried and no command runs.
        if (!programPath || !fileExists_(*programPath)) return std::nullopt;

        BackgroundServiceRestoreOutcome outcome;
        outcome.label = label;
        outcome.plistPath = plistPath;
        // Enabling comes first because launchd refuses to bootstrap a disabled service.
        outcome.enabled = launchd_.service("enable", label).status == 0;
        // A job that "print" already knows counts as loaded, and bootstrap is skipped. The outcome
        // is returned even when both commands fail, with loaded false.
        outcome.loaded =
            launchd_.service("print", label).status == 0 || launchd_.bootstrap(plistPath).status == 0;
        return outcome;
    }
    return std::nullopt;
}

std::vector<BackgroundServiceRestoreOutcome> BackgroundServiceRestorer::restoreJobs(
    const std::vector<UninstallRecord>& records, const std::set<std::string>& restoredPaths) const {
    const std::string agentsFolder =
        paths::standardized(paths::appendingPathComponent(homeDirectory_.path, "Library/LaunchAgents"));
    std::set<std::string> handled;
    std::vector<BackgroundServiceRestoreOutcome> outcomes;
    for (const UninstallRecord& record : records) {
        std::vector<std::string> labels;
        if (record.backgroundServiceOperations)
            for (const BackgroundServiceOperation& operation : *record.backgroundServiceOperations)
                if (operation.wasRegistered) labels.push_back(operation.serviceIdentifier);
        if (labels.empty()) continue;
        const std::vector<std::string> candidates = candidatePlists(record, restoredPaths, agentsFolder);
        for (const std::string& label : labels) {
            if (handled.contains(label) || !isLaunchdLabel(label)) continue;
            auto outcome = restoreJob(label, candidates);
            if (!outcome) continue;
            // Marked only after an outcome exists, so a label that found no usable definition in
            // one record gets another chance in a later one, while a label already handled is not
            // run twice.
            handled.insert(label);
            outcomes.push_back(std::move(*outcome));
        }
    }
    return outcomes;
}

}  // namespace corvanta
