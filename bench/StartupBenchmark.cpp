// Launches the whole application offscreen, each launch a fresh process, over homes of 13, 500 and
// 1,000 applications, each with an .icns icon, and times it from the launch until the window is
// drawn and idle: the model started, the real discovery done, the sidebar filled, the icons of the
// rows on screen loaded and drawn. The homes take turns, back to back, in each of 11 rounds. Prints
// the medians of wall-clock and processor time against the goal (1,000 applications drawn and idle
// within 0.8 s), and what each added application costs: the difference between the homes of 1,000
// and 13 applications within a round, per added application, against its goal.
#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/icons/AppIconLoader.h"
#include "bench/SelfProcess.h"
#include "bench/WholeApplication.h"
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
constexpr const char* launchFlag = "--launch";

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

double nanosecondsOf(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The launched process: builds and shows the whole application over $HOME and waits until the
// window is drawn, has every visible row's icon drawn and has no work left; then prints the
// monotonic clock, its processor time and the icons it read, and ends without tearing down.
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
    while (true) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const bool filled = whole.sidebar().rows().applications().size() >= applications && !whole.model().isWorking();
        const bool iconsIn = loaded > 0 && loaded == whole.root().icons().requested();
        if (filled && iconsIn && painted.paints > paintsAtLastLoad) break;
    }
    std::printf("%.0f %.0f %d\n", nanosecondsOf(CLOCK_MONOTONIC), nanosecondsOf(CLOCK_PROCESS_CPUTIME_ID),
                whole.root().icons().requested());
    std::fflush(stdout);
    std::_Exit(0);
}

struct Launch {
    double seconds;           // from the launch to drawn and idle
    double processorSeconds;  // the launched process's own
    int iconsRead;
};

std::optional<Launch> timeLaunch(const std::string& home, std::size_t applications) {
    ::setenv("HOME", home.c_str(), 1);
    const double start = nanosecondsOf(CLOCK_MONOTONIC);
    const auto output = outputOfSelf({"StartupBenchmark", launchFlag, std::to_string(applications)});
    if (!output) return std::nullopt;
    std::istringstream fields(*output);
    double drawn = 0;
    double processor = 0;
    int icons = 0;
    if (!(fields >> drawn >> processor >> icons)) return std::nullopt;
    return Launch{(drawn - start) / 1e9, processor / 1e9, icons};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

int measure() {
    // A home per size, with its applications and its user's preferences from an earlier launch
    // (onboarding done).
    std::vector<TemporaryFolder> homes(std::size(homeSizes));
    for (std::size_t index = 0; index < homes.size(); ++index) {
        addApplications(homes[index].path(), homeSizes[index]);
        ::setenv("HOME", homes[index].path().c_str(), 1);
        WholeApplication::markOnboarded();
    }
    std::vector<std::vector<double>> wall(homes.size());
    std::vector<std::vector<double>> processor(homes.size());
    std::vector<double> addedWall;
    std::vector<double> addedProcessor;
    std::vector<int> icons(homes.size());
    const std::size_t few = 0;
    const std::size_t many = homes.size() - 1;
    const double added = double(homeSizes[many] - homeSizes[few]);
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %2d:", round + 1);
        std::vector<Launch> launches(homes.size());
        // Alternate the order so that neither end of the difference always runs first.
        for (std::size_t step = 0; step < homes.size(); ++step) {
            const std::size_t index = round % 2 == 0 ? step : homes.size() - 1 - step;
            const auto launched = timeLaunch(homes[index].path(), homeSizes[index]);
            if (!launched) {
                std::printf("\na launch over %zu applications failed\n", homeSizes[index]);
                return 1;
            }
            launches[index] = *launched;
        }
        for (std::size_t index = 0; index < homes.size(); ++index) {
            wall[index].push_back(launches[index].seconds);
            processor[index].push_back(launches[index].processorSeconds);
            icons[index] = launches[index].iconsRead;
            std::printf("  %zu applications %.3f s (CPU %.3f s)", homeSizes[index], launches[index].seconds,
                        launches[index].processorSeconds);
        }
        addedWall.push_back((launches[many].seconds - launches[few].seconds) * 1e3 / added);
        addedProcessor.push_back((launches[many].processorSeconds - launches[few].processorSeconds) * 1e3 / added);
        std::printf("\n");
    }
    for (std::size_t index = 0; index < homes.size(); ++index) {
        const double wallMedian = median(wall[index]);
        const double processorMedian = median(processor[index]);
        std::printf("drawn and idle, %zu applications: wall %.3f s, CPU %.3f s (median of %d", homeSizes[index], wallMedian,
                    processorMedian, rounds);
        if (index == many)
            std::printf("; goal: at most %.2f s, %s", goalSeconds,
                        verdict(wallMedian <= goalSeconds && processorMedian <= goalSeconds));
        std::printf("); icons read: %d\n", icons[index]);
    }
    const double perWall = median(addedWall);
    const double perProcessor = median(addedProcessor);
    std::printf("each added application (%zu against %zu): wall %.3f ms, CPU %.3f ms (median of %d; goal: at most %.2f ms, %s)\n",
                homeSizes[many], homeSizes[few], perWall, perProcessor, rounds, perApplicationGoalMilliseconds,
                verdict(perWall <= perApplicationGoalMilliseconds && perProcessor <= perApplicationGoalMilliseconds));
    return 0;
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string_view(argv[1]) == corvanta::launchFlag)
        corvanta::launch(std::stoul(argv[2]), argc, argv);
    // Line by line, so that each round shows as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return corvanta::measure();
}
