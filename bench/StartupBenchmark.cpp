// Builds the main window offscreen over homes of 13, 500 and 1,000 applications, each with an .icns
// icon, and times it until the window is drawn and idle: the model started, the sidebar filled, the
// icons of the rows on screen loaded and drawn. The homes take turns in each of 11 runs; prints the
// medians of wall-clock time against the goal (1,000 applications drawn and idle within 0.8 s), how
// the cost grows with the number of applications (at most linearly), and how many icons were read.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/root/RootText.h"
#include "app/views/root/RootView.h"
#include "app/views/sidebar/SidebarView.h"
#include "testing/BundleBuilder.h"
#include "testing/IcnsWriter.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

constexpr int runs = 11;
constexpr std::size_t fewApplications = 13;
constexpr std::size_t halfApplications = 500;
constexpr std::size_t manyApplications = 1'000;
// A cost that grows at most linearly (a fixed part and a part per application) at most doubles
// from 500 applications to 1,000.
constexpr double growthGoal = 2.0;
constexpr double goalSeconds = 0.8;

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

std::vector<InstalledApplication> generatedApplications(const std::string& home, std::size_t count) {
    std::vector<InstalledApplication> applications;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "Application " + std::to_string(1000 + index);
        const IconPixel colour{std::uint8_t(index * 37), std::uint8_t(index * 91), std::uint8_t(index * 13), 255};
        const std::string path = BundleBuilder(home + "/Applications/" + name + ".app")
                                     .identifier("com.example.app" + std::to_string(index))
                                     .name(name)
                                     .version("1." + std::to_string(index % 10))
                                     .info("CFBundleIconFile", "AppIcon")
                                     .fileContents("Contents/Resources/AppIcon.icns",
                                                   icnsFile(std::vector<IconPixel>(std::size_t(icnsSide * icnsSide), colour)))
                                     .build();
        applications.push_back({FileURL::directory(path), name, "com.example.app" + std::to_string(index),
                                "1." + std::to_string(index % 10), false});
    }
    std::sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return applications;
}

struct Startup {
    double seconds;
    int iconsRead;
};

// From the model's start to a window that is drawn, has every visible row's icon drawn and has no work left.
Startup startUp(const std::vector<InstalledApplication>& applications) {
    ModelTestBench bench;
    bench.discovery->applications = applications;
    bench.defaults->setBool(RootText::onboardedKey, true);
    const auto start = std::chrono::steady_clock::now();
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    ModelChangeBridge bridge(*model);
    RootView view(*model, bridge);
    PaintCounter painted;
    QWidget* rows = view.sidebar().list().viewport();
    rows->installEventFilter(&painted);
    int loaded = 0;
    int paintsAtLastLoad = 0;
    QObject::connect(&view.icons(), &AppIconLoader::loaded, [&] {
        ++loaded;
        paintsAtLastLoad = painted.paints;
    });
    view.resize(1180, 760);
    view.show();
    while (true) {
        bench.executor->runUntilIdle();
        QApplication::processEvents(QEventLoop::AllEvents);
        const bool filled = view.sidebar().rows().applications().size() == applications.size();
        const bool iconsIn = loaded > 0 && loaded == view.icons().requested();
        if (filled && iconsIn && painted.paints > paintsAtLastLoad) break;
        if (!iconsIn) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, view.icons().requested()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TemporaryFolder home;
    const auto many = generatedApplications(home.path(), manyApplications);
    const std::size_t sizes[] = {fewApplications, halfApplications, manyApplications};
    std::vector<std::vector<InstalledApplication>> homes;
    for (const std::size_t size : sizes) homes.emplace_back(many.begin(), many.begin() + std::ptrdiff_t(size));
    startUp(homes[0]);  // warms fonts, styles and the image plug-ins
    std::vector<std::vector<double>> times(homes.size());
    std::vector<int> icons(homes.size());
    for (int run = 0; run < runs; ++run) {
        std::printf("run %2d:", run + 1);
        for (std::size_t index = 0; index < homes.size(); ++index) {
            const Startup startup = startUp(homes[index]);
            times[index].push_back(startup.seconds);
            icons[index] = startup.iconsRead;
            std::printf("  %zu applications %.3f s", sizes[index], startup.seconds);
        }
        std::printf("\n");
    }
    std::vector<double> medians;
    for (const auto& each : times) medians.push_back(median(each));
    for (std::size_t index = 0; index < homes.size(); ++index) {
        std::printf("drawn and idle, %zu applications: %.3f s (median of %d)", sizes[index], medians[index], runs);
        if (sizes[index] == manyApplications)
            std::printf(" (goal: at most %.2f s)%s", goalSeconds, medians[index] <= goalSeconds ? "" : "  MISSED");
        std::printf("; icons read: %d\n", icons[index]);
    }
    const double growth = medians[2] / medians[1];
    std::printf("growth: %zu / %zu applications = %.2f (goal: at most %.2f, linear)%s\n", manyApplications,
                halfApplications, growth, growthGoal, growth <= growthGoal ? "" : "  MISSED");
    return 0;
}
