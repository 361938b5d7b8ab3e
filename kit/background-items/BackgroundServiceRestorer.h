#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/common/CommandRunning.h"
#include "kit/records/UninstallRecord.h"
#include "kit/background-items/UserLaunchdDomain.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// One launchd job that was turned back on.
struct BackgroundServiceRestoreOutcome {
    std::string label;
    std::string plistPath;  // the launch-agent definition used
    bool enabled = false;   // "enable" succeeded
    bool loaded = false;    // "print" knew the job, or "bootstrap" succeeded

    friend bool operator==(const BackgroundServiceRestoreOutcome&, const BackgroundServiceRestoreOutcome&) = default;
};

// After a put back, turns the launch agents that a removal paused back on in the current user's
// GUI domain through /bin/launchctl. Keeps no state between calls.
class BackgroundServiceRestorer {
public:
    // A property list's root dictionary, or nothing.
    using PlistReader = std::function<std::optional<PlistValue::Dictionary>(const std::string& path)>;
    using ExistenceCheck = std::function<bool(const std::string& path)>;

    // The runner must outlive the restorer.
    BackgroundServiceRestorer(const CommandRunning& runner, std::uint32_t uid, FileURL homeDirectory,
                              PlistReader readPlist, ExistenceCheck fileExists = pathExists);

    // Each job registered at removal time whose definition came back into ~/Library/LaunchAgents
    // (one of `restoredPaths`, standardized), still names the job and runs an existing absolute
    // program: "enable", then "bootstrap" unless "print" already knows it. A label acts at most
    // once, for the first record that qualifies; the rest are skipped without an outcome.
    std::vector<BackgroundServiceRestoreOutcome> restoreJobs(const std::vector<UninstallRecord>& records,
                                                             const std::set<std::string>& restoredPaths) const;

    // A regular file of bounded size holding an XML or binary property list whose root is a dictionary.
    static std::optional<PlistValue::Dictionary> readPlistFromDisk(const std::string& path);
    // "Program" when it is a text, else the first of a non-empty "ProgramArguments" list of texts;
    // only an absolute path counts.
    static std::optional<std::string> program(const PlistValue::Dictionary& plist);

private:
    std::optional<BackgroundServiceRestoreOutcome> restoreJob(const std::string& label,
                                                              const std::vector<std::string>& candidates) const;
    static std::vector<std::string> candidatePlists(const UninstallRecord& record,
                                                    const std::set<std::string>& restoredPaths,
                                                    const std::string& agentsFolder);

    UserLaunchdDomain launchd_;
    FileURL homeDirectory_;
    PlistReader readPlist_;
    ExistenceCheck fileExists_;
};

}  // namespace corvanta
