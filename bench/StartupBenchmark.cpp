// Launches the whole application, each launch a fresh process, over homes of 13, 500 and 1,000
// applications, each with an .icns icon, and times it from the launch until the window is drawn and
// idle: the model started, the real discovery done, the sidebar filled, the icons of the rows on
// screen loaded and drawn, and every frame on the screen. Beside them the same program launches a
// bare Qt window and times it until drawn and on the screen: what any Qt program pays to start,
// connect to the display and show a window. The launches take turns, back to back, in each of 11
// rounds, on X when a display is there (an Xvfb started for the run when none is; QT_QPA_PLATFORM
// overrides), and the program says which platform it used.
// Prints the medians of wall-clock and processor time against the goal (1,000 applications drawn
// and idle within 0.8 s), each home's difference from the bare window within a round against its
// goal, and what each added application costs: the difference between the homes of 1,000 and 13
// applications within a round, per added application, against its goal.
// Two more launches in each round hand an application over at once, as a later launch does, and
// time until its review is drawn: over the home of 13 applications, and over a copy of it whose
// shared sentinel state is at the largest size its store reads. The difference within a round has
// its goal: the state is read off the window's thread, and nothing the window or a hand-off
// shows waits for it.
#include <QApplication>
#include <QListView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/icons/AppIconLoader.h"
#include "bench/Clocks.h"
#include "bench/EventWait.h"
#include "bench/SelfProcess.h"
#include "bench/WholeApplication.h"
#include "bench/XDisplay.h"
#include "shared/HandoffLink.h"
#include "shared/SentinelSharedStore.h"
#include "testing/BundleBuilder.h"
#include "testing/IcnsWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr int rounds = 11;
constexpr std::size_t homeSizes[] = {13, 500, 1'000};
constexpr double goalSeconds = 0.8;
// Each application adds a bundle to discover (a folder listed, an Info.plist read), a sidebar row
// and, for the rows on screen, an icon: 1,000 of them may add at most 0.3 s to the start-up.
constexpr double perApplicationGoalMilliseconds = 0.3;
// The application's own start-up beyond what a bare Qt window costs: at most 0.1 s for every home.
constexpr double overBareWindowGoalMilliseconds = 100;
// A start with the largest shared sentinel state, against the same start without it.
constexpr double sharedStateGoalMilliseconds = 50;
constexpr const char* launchFlag = "--launch";
constexpr const char* bareWindowFlag = "--bare-window";
constexpr const char* handoffFlag = "--hand-off";

// Fills `home`'s Applications folder with `count` application bundles, each with an icon.
void addApplications(const std::string& home, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "Application " + std::to_string(1000 + index);
        const IconPixel colour{std::uint8_t(index * 37), std::uint8_t(index * 91), std::uint8_t(index * 13), 255};
        BundleBuilder(home + "/Applications/" + name + ".app")
            .identifier("com.example.app" + std::to_string(index))
            .name(name)
            .version("1." + std::to_string(index % 10))
            .info("CFBundleIconFile", "AppIcon")
            .fileContents("Contents/Resources/AppIcon.icns",
                          icnsFile(std::vector<IconPixel>(std::size_t(icnsSide * icnsSide), colour)))
            .build();
    }
}

// Writes the state the application and the agent share, as they write it, in `home`: self moves and
// offered identifiers, filling the file to the largest size its store reads.
void addLargestSharedState(const std::string& home) {
    SentinelSharedState state;
    std::string text = Json(state).dump();
    for (std::size_t index = 0;; ++index) {
        const std::string name = "Application Number " + std::to_string(index) + ".app";
        state.selfMoves.push_back({"/Applications/Vendor " + std::to_string(index % 50) + "/" + name, name,
                                   dateFromReferenceSeconds(789'000'000.125 + double(index))});
        state.recentlyOfferedBundleIDs.push_back("com.vendor" + std::to_string(index % 50) + ".application" +
                                                 std::to_string(index));
        if (index % 100 != 99) continue;
        std::string grown = Json(state).dump();
        if (grown.size() > SentinelSharedStore::maximumFileBytes) break;
        text = std::move(grown);
    }
    const SentinelSharedStore store(FileURL::file(home + "/Library/Application Support/Corvanta/sentinel-shared.json"));
    if (!createDirectories(store.storeURL().deletingLastPathComponent().path, 0700) ||
        !writeFileAtomically(store.storeURL().path, text))
        std::_Exit(3);
}

// Prints the monotonic clock and the process's processor time (milliseconds) and the icons it read,
// then ends without tearing down.
[[noreturn]] void reportDrawn(int iconsRead) {
    waitForTheScreen();
    std::printf("%.3f %.3f %d\n", millisecondsOf(CLOCK_MONOTONIC), millisecondsOf(CLOCK_PROCESS_CPUTIME_ID), iconsRead);
    std::fflush(stdout);
    std::_Exit(0);
}

// The launched process: builds and shows the whole application over $HOME and waits, sleeping
// between events, until the window is drawn, has every visible row's icon drawn and has no work left.
[[noreturn]] void launch(std::size_t applications, int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    WholeApplication whole;
    PaintCounter painted;
    whole.sidebar().list().viewport()->installEventFilter(&painted);
    int loaded = 0;
    int paintsAtLastLoad = 0;
    QObject::connect(&whole.root().icons(), &AppIconLoader::loaded, [&] {
        ++loaded;
        paintsAtLastLoad = painted.paints;
    });
    const bool idle = waitUntil(
        [&] {
            const bool filled = whole.sidebar().rows().applications().size() >= applications && !whole.model().isWorking();
            const bool iconsIn = loaded > 0 && loaded == whole.root().icons().requested();
            return filled && iconsIn && painted.paints > paintsAtLastLoad;
        },
        std::chrono::minutes(1));
    if (!idle) std::_Exit(1);
    reportDrawn(whole.root().icons().requested());
}

// The launched process of a hand-off: builds and shows the whole application over $HOME, hands it
// the application at `applicationPath` at once, as a later launch does, and waits until that
// application's review is shown and drawn.
[[noreturn]] void launchWithHandoff(const std::string& applicationPath, int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    WholeApplication whole;
    PaintCounter painted;
    qtApplication.installEventFilter(&painted);
    whole.application().handleRequests({HandoffLink::uninstallURL(applicationPath)});
    int paintsAtAnswer = -1;
    const bool answered = waitUntil(
        [&] {
            const auto& snapshot = whole.model().snapshot();
            if (!snapshot || snapshot->appURL.path != applicationPath || whole.model().isWorking()) return false;
            if (paintsAtAnswer < 0) paintsAtAnswer = painted.paints;
            return painted.paints > paintsAtAnswer;
        },
        std::chrono::minutes(1));
    if (!answered) std::_Exit(1);
    reportDrawn(0);
}

// The launched process of the baseline: a bare window of the main window's size, shown until drawn.
[[noreturn]] void launchBareWindow(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    QWidget window;
    PaintCounter painted;
    window.installEventFilter(&painted);
    window.resize(1180, 760);
    window.show();
    if (!waitUntil([&] { return painted.paints > 0; }, std::chrono::minutes(1))) std::_Exit(1);
    reportDrawn(0);
}

struct Launch {
    double seconds;           // from the launch to drawn and idle
    double processorSeconds;  // the launched process's own
    int iconsRead;
};

// Launches this program with `arguments` over `home` and times it until it reports itself drawn.
std::optional<Launch> timeLaunch(const std::string& home, const std::vector<std::string>& arguments) {
    ::setenv("HOME", home.c_str(), 1);
    const double start = millisecondsOf(CLOCK_MONOTONIC);
    const auto output = outputOfSelf(arguments);
    if (!output) return std::nullopt;
    std::istringstream fields(*output);
    double drawn = 0;
    double processor = 0;
    int icons = 0;
    if (!(fields >> drawn >> processor >> icons)) return std::nullopt;
    return Launch{(drawn - start) / 1e3, processor / 1e3, icons};
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

std::uintmax_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// One launch of a round: what it is, the home it runs over and this program's arguments for it.
struct LaunchKind {
    std::string label;
    std::string home;
    std::vector<std::string> arguments;
};

int measure(const std::string& platform) {
    std::printf("platform: %s\n", platform.c_str());
    // A home per size, with its applications and its user's preferences from an earlier launch
    // (onboarding done); the bare window's and the plain hand-off's launches run over the first, the
    // other hand-off over a copy of it with the largest shared state.
    std::vector<TemporaryFolder> homes(std::size(homeSizes) + 1);
    const std::size_t few = 0;
    const std::size_t many = std::size(homeSizes) - 1;
    for (std::size_t index = 0; index < homes.size(); ++index) {
        addApplications(homes[index].path(), homeSizes[index <= many ? index : few]);
        ::setenv("HOME", homes[index].path().c_str(), 1);
        WholeApplication::markOnboarded();
    }
    const std::string& stateHome = homes.back().path();
    addLargestSharedState(stateHome);
    const auto handedOver = [](const std::string& home) { return home + "/Applications/Application 1000.app"; };

    // The launches of a round: the homes, the bare window, then the two hand-offs.
    std::vector<LaunchKind> kinds;
    for (std::size_t index = 0; index <= many; ++index)
        kinds.push_back({std::to_string(homeSizes[index]) + " applications", homes[index].path(),
                         {"StartupBenchmark", launchFlag, std::to_string(homeSizes[index])}});
    const std::size_t bare = kinds.size();
    kinds.push_back({"bare window", homes[few].path(), {"StartupBenchmark", bareWindowFlag}});
    const std::size_t handoff = kinds.size();
    kinds.push_back({"hand-off", homes[few].path(), {"StartupBenchmark", handoffFlag, handedOver(homes[few].path())}});
    const std::size_t handoffWithState = kinds.size();
    kinds.push_back({"hand-off, 4 MiB shared state", stateHome, {"StartupBenchmark", handoffFlag, handedOver(stateHome)}});

    const std::size_t launchCount = kinds.size();
    std::vector<std::vector<double>> wall(launchCount);
    std::vector<std::vector<double>> processor(launchCount);
    std::vector<std::vector<double>> overBare(many + 1);
    std::vector<double> addedWall;
    std::vector<double> addedProcessor;
    std::vector<double> stateWall;
    std::vector<int> icons(launchCount);
    const double added = double(homeSizes[many] - homeSizes[few]);
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %2d:", round + 1);
        std::vector<Launch> launches(launchCount);
        // Alternate the order so that neither end of a difference always runs first.
        for (std::size_t step = 0; step < launchCount; ++step) {
            const std::size_t index = round % 2 == 0 ? step : launchCount - 1 - step;
            const auto launched = timeLaunch(kinds[index].home, kinds[index].arguments);
            if (!launched) {
                std::printf("\nthe launch of the %s failed\n", kinds[index].label.c_str());
                return 1;
            }
            launches[index] = *launched;
        }
        for (std::size_t index = 0; index < launchCount; ++index) {
            wall[index].push_back(launches[index].seconds);
            processor[index].push_back(launches[index].processorSeconds);
            icons[index] = launches[index].iconsRead;
            std::printf("  %s %.3f s (CPU %.3f s)", kinds[index].label.c_str(), launches[index].seconds,
                        launches[index].processorSeconds);
        }
        for (std::size_t index = 0; index <= many; ++index)
            overBare[index].push_back((launches[index].seconds - launches[bare].seconds) * 1e3);
        addedWall.push_back((launches[many].seconds - launches[few].seconds) * 1e3 / added);
        addedProcessor.push_back((launches[many].processorSeconds - launches[few].processorSeconds) * 1e3 / added);
        stateWall.push_back((launches[handoffWithState].seconds - launches[handoff].seconds) * 1e3);
        std::printf("\n");
    }
    std::printf("bare Qt window drawn: wall %.3f s, CPU %.3f s (median of %d)\n", median(wall[bare]),
                median(processor[bare]), rounds);
    for (std::size_t index = 0; index <= many; ++index) {
        const double wallMedian = median(wall[index]);
        const double processorMedian = median(processor[index]);
        std::printf("drawn and idle, %zu applications: wall %.3f s, CPU %.3f s (median of %d", homeSizes[index], wallMedian,
                    processorMedian, rounds);
        if (index == many)
            std::printf("; goal: at most %.2f s, %s", goalSeconds,
                        verdict(wallMedian <= goalSeconds && processorMedian <= goalSeconds));
        std::printf("); icons read: %d\n", icons[index]);
        const double overBareMedian = median(overBare[index]);
        std::printf("    over the bare window: wall %.0f ms (median of %d; goal: at most %.0f ms, %s)\n", overBareMedian,
                    rounds, overBareWindowGoalMilliseconds, verdict(overBareMedian <= overBareWindowGoalMilliseconds));
    }
    const double perWall = median(addedWall);
    const double perProcessor = median(addedProcessor);
    std::printf("each added application (%zu against %zu): wall %.3f ms, CPU %.3f ms (median of %d; goal: at most %.2f ms, %s)\n",
                homeSizes[many], homeSizes[few], perWall, perProcessor, rounds, perApplicationGoalMilliseconds,
                verdict(perWall <= perApplicationGoalMilliseconds && perProcessor <= perApplicationGoalMilliseconds));
    std::printf("drawn with a hand-off answered, %zu applications: wall %.3f s, CPU %.3f s; with a %.1f MiB "
                "sentinel-shared.json: wall %.3f s, CPU %.3f s (medians of %d)\n",
                homeSizes[few], median(wall[handoff]), median(processor[handoff]),
                double(fileSize(stateHome + "/Library/Application Support/Corvanta/sentinel-shared.json")) / (1 << 20),
                median(wall[handoffWithState]), median(processor[handoffWithState]), rounds);
    const double stateMedian = median(stateWall);
    std::printf("    with the shared state over without it: wall %.0f ms (median of %d; goal: at most %.0f ms, %s)\n",
                stateMedian, rounds, sharedStateGoalMilliseconds, verdict(stateMedian <= sharedStateGoalMilliseconds));
    return 0;
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    if (argc == 3 && std::string_view(argv[1]) == launchFlag) launch(std::stoul(argv[2]), argc, argv);
    if (argc == 2 && std::string_view(argv[1]) == bareWindowFlag) launchBareWindow(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == handoffFlag) launchWithHandoff(argv[2], argc, argv);
    // Line by line, so that each round shows as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const char* forced = std::getenv("QT_QPA_PLATFORM"); forced && *forced)
        return measure(std::string(forced) + " (QT_QPA_PLATFORM)");
    const BenchDisplay display;
    ::setenv("QT_QPA_PLATFORM", display.platform(), 1);
    return measure(display.description());
}
