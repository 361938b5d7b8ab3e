#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/common/CommandRunning.h"
#include "kit/inspection/FinderExtensionState.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/logging/Logger.h"

namespace corvanta {

// Keeps the file-manager extension registered: once per launch, and again whenever the
// application bundle is replaced on disk, it checks the registry and the running processes four
// times over half a minute and re-adds the extension when it is missing, at most three times per
// trigger. It never switches on an extension the user switched off and tells the user nothing:
// every finding is a log line. All its work runs on its own serial queue.
class FinderAddOnRegistration {
public:
    static constexpr std::string_view addOnID = "com.dwo.corvanta.FinderExtension";
    static constexpr std::array<std::chrono::seconds, 4> checkDelays{std::chrono::seconds(4), std::chrono::seconds(8),
                                                                     std::chrono::seconds(15), std::chrono::seconds(30)};
    static constexpr int maxWholeLooks = 180;

    // Identity of a file, to tell a replaced executable from the old one.
    struct FileID {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const FileID&, const FileID&) = default;
    };

    struct Processes {
        bool fileManagerRuns = false;
        // How the running add-on was found (its process number on a system that keeps it running).
        std::optional<std::string> addOn;
    };

    // A watch on the bundle; stops when dropped.
    class BundleWatch {
    public:
        virtual ~BundleWatch() = default;
    };

    struct Environment {
        std::string bundlePath;
        std::string pluginKitPath;
        std::shared_ptr<const CommandRunning> commands;
        Logger* logger = nullptr;
        // Nothing when it cannot be read.
        std::function<std::optional<bool>(const std::string& path)> volumeIsReadOnly;
        std::function<Processes(const std::optional<std::string>& addOnExecutable)> runningProcesses;
        // The copy on disk is complete and consistent.
        std::function<bool(const std::string& bundlePath)> isWholeBundle;
        // Calls `changed` from any thread on changes in the bundle; nothing when it cannot watch.
        std::function<std::unique_ptr<BundleWatch>(const std::string& bundlePath, std::function<void()> changed)> watch;
        // Nothing when it cannot be read.
        std::function<std::optional<FileID>(const std::string& path)> fileID;
    };

    // `queue` outlives the registration, or is stopped before the registration goes.
    FinderAddOnRegistration(SerialQueue& queue, Environment environment);
    ~FinderAddOnRegistration();

    // Once per process; later calls do nothing.
    void start();

    // The add-on bundle: the first ".appex" in Contents/PlugIns whose Info.plist names addOnID.
    static std::optional<std::string> addOnPath(const std::string& bundlePath);
    static std::optional<std::string> executablePath(const std::string& bundlePath);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvanta
