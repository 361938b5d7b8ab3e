/*
 * Shows the bulk uninstall, orphans and developer files panes by themselves, each over its own
 * headless model. One shared page does the work: it discovers the applications, lets a prepare
 * function put the model into the wanted state, and then has a build function create the pane. The
 * builders below differ only in those two functions, the size and the applications. State that
 * would take a real scan or a walk through the interface is mostly written straight into the
 * model.
 */
#include "tests/app/kit/ToolPanesGallery.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkUninstallView.h"
#include "app/views/developer/DeveloperFilesView.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/orphans/OrphanGuidancePopover.h"
#include "app/views/orphans/OrphansView.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QVBoxLayout>

namespace corvanta {
namespace {

using testing::makeFinding;

// The middle application has no bundle identifier, so the panes also show a row without one.
std::vector<InstalledApplication> threeApplications() {
    return {fixtureApplication("Canvas Studio", "/Applications/Canvas Studio.app", "com.example.canvas"),
            fixtureApplication("Drafts Folder", "/Applications/Drafts Folder.app"),
            fixtureApplication("Zephyr Mail", "/Applications/Zephyr Mail.app", "com.example.zephyr")};
}

// A pane over a headless model; `prepare` sets the model's state before the pane is built.
class PanePage : public QWidget {
public:
    // The model discovers its applications before the prepare function runs, so that function may
    // index into them. It also runs before the build function, so the pane starts from the
    // finished state. The executor is not run again afterwards.
    PanePage(QSize size, const std::function<void(ModelTestBench&, AppModel&)>& prepare,
             const std::function<QWidget*(AppModel&, ModelChangeBridge&, AppIconLoader&)>& build,
             std::vector<InstalledApplication> applications = threeApplications()) {
        bench_.discovery->applications = std::move(applications);
        model_ = bench_.makeModel();
        bench_.executor->runUntilIdle();
        bridge_ = std::make_unique<ModelChangeBridge>(*model_);
        prepare(bench_, *model_);
        setFixedSize(size);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout makes the page the pane's parent, so this raw pointer is for access and not
        // ownership.
        pane_ = build(*model_, *bridge_, icons_);
        column->addWidget(pane_);
    }

    QWidget& pane() const { return *pane_; }

private:
    ModelTestBench bench_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<ModelChangeBridge> bridge_;
    AppIconLoader icons_;
    QWidget* pane_;
};

// Stands in for the result of a scan that belongs to no single application. The name doubles as
// the id's stem: "Developer Files" gives "Developer Files-gallery".
AnalysisSnapshot pseudoSnapshot(const char* appPath, const char* name, std::vector<FileFinding> findings) {
    AnalysisSnapshot snapshot;
    snapshot.id = std::string(name) + "-gallery";
    snapshot.appURL = FileURL::directory(appPath);
    snapshot.identity.name = name;
    snapshot.findings = std::move(findings);
    return snapshot;
}

// The five findings mix confidences, kinds and sizes so that different row looks appear together:
// two probable leftovers, two to review, of which one is in a protected location with a display
// name of its own, and one in use. Together they come to 51,143,312 bytes.
std::vector<FileFinding> orphanFindings() {
    using C = FindingConfidence;
    using K = FindingKind;
    const std::string library = "/Users/jane/Library/";
    return {
        makeFinding({.path = library + "Preferences/com.example.oldeditor.plist", .kind = K::preference,
                     .confidence = C::probablyLeftover, .byteCount = 12'288}),
        makeFinding({.path = library + "Application Support/Old Editor", .kind = K::applicationSupport,
                     .confidence = C::probablyLeftover, .byteCount = 48'300'000}),
        makeFinding({.path = library + "Caches/com.example.tracker", .kind = K::cache, .confidence = C::review,
                     .byteCount = 2'100'000}),
        makeFinding({.path = library + "LaunchAgents/com.example.tracker.agent.plist", .kind = K::backgroundItem,
                     .confidence = C::review, .byteCount = 1'024, .isProtectedLocation = true,
                     .displayName = "Tracker Agent"}),
        makeFinding({.path = library + "Logs/Old Editor", .kind = K::log, .confidence = C::inUse,
                     .byteCount = 730'000}),
    };
}

}  // namespace

std::unique_ptr<QWidget> buildBulkPickGallery() {
    return std::make_unique<PanePage>(
        QSize(900, 560),
        [](ModelTestBench&, AppModel& model) {
            const auto apps = model.applications();
            // Picks the first and third of three, so chosen and unchosen rows appear side by side.
            model.selectBulkApps({apps[0].url, apps[2].url});
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons) {
            return new BulkUninstallView(model, bridge, icons);
        });
}

std::unique_ptr<QWidget> buildBulkReviewGallery() {
    return std::make_unique<PanePage>(
        QSize(980, 900),
        [](ModelTestBench&, AppModel& model) {
            const auto apps = model.applications();
            // The selected application, the queue's index and the snapshot all have to mean the
            // same application, here number 1. A change to one needs the same change to the
            // others.
            AppModelTestAccess::set(model.selectedApplicationID, apps[1].url);
            // The queue stands at its second step of three: application 0 is confirmed, 1 is under
            // review and 2 is still to come.
            AppModelTestAccess::set(model.bulkQueue, BulkQueue{.appIDs = {apps[0].url, apps[1].url, apps[2].url},
                                          .index = 1,
                                          .confirmedAppIDs = {apps[0].url}});
            AppModelTestAccess::set(model.snapshot, testing::detailFixtureSnapshot(apps[1]));
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons) {
            return new BulkUninstallView(model, bridge, icons);
        });
}

std::unique_ptr<QWidget> buildLongNameBulkPickGallery() {
    auto applications = threeApplications();
    // The long name goes in second, between ordinary ones, so its row can be compared with its
    // neighbours; the prepare function then picks index 1 of the model's list.
    applications.insert(applications.begin() + 1, longNamedApplication());
    return std::make_unique<PanePage>(
        QSize(720, 420),
        [](ModelTestBench&, AppModel& model) {
            const auto apps = model.applications();
            // Writes the selection directly, where buildBulkPickGallery goes through the model's
            // own selectBulkApps.
            AppModelTestAccess::set(model.bulkSelectedAppIDs, {apps[1].url});
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons) {
            return new BulkUninstallView(model, bridge, icons);
        },
        std::move(applications));
}

std::unique_ptr<QWidget> buildLongNameBulkReviewGallery() {
    auto applications = threeApplications();
    // Four applications are installed here, but the queue below takes only the first three, so the
    // review again stands at step two of three.
    applications.insert(applications.begin() + 1, longNamedApplication());
    return std::make_unique<PanePage>(
        QSize(720, 700),
        [](ModelTestBench&, AppModel& model) {
            const auto apps = model.applications();
            AppModelTestAccess::set(model.selectedApplicationID, apps[1].url);
            AppModelTestAccess::set(model.bulkQueue, BulkQueue{.appIDs = {apps[0].url, apps[1].url, apps[2].url},
                                          .index = 1,
                                          .confirmedAppIDs = {apps[0].url}});
            // The snapshot is made from the same entry that is selected, so the header and the
            // findings describe one application.
            AppModelTestAccess::set(model.snapshot, testing::detailFixtureSnapshot(apps[1]));
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons) {
            return new BulkUninstallView(model, bridge, icons);
        },
        std::move(applications));
}

std::unique_ptr<QWidget> buildOrphansGallery() {
    return std::make_unique<PanePage>(
        QSize(980, 700),
        [](ModelTestBench&, AppModel& model) {
            model.selectSection(AppModel::Section::orphans);
            // The snapshot is set after the section is chosen, so the made-up findings are what
            // the pane finds when it is built, whatever choosing the section did to the snapshot.
            AppModelTestAccess::set(model.snapshot, pseudoSnapshot("/", "Possible Orphans", orphanFindings()));
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader&) { return new OrphansView(model, bridge); });
}

void openOrphansGalleryGuidance(QWidget& gallery) {
    QApplication::processEvents();
    // The cast is unchecked, so the gallery must come from one of this file's builders, and the
    // button is used without a null check, so it must be the orphans page.
    static_cast<PanePage&>(gallery).pane().findChild<OrphanGuidanceInfoButton*>()->showPopover();
}

std::unique_ptr<QWidget> buildDeveloperFilesGallery() {
    return std::make_unique<PanePage>(
        QSize(980, 560),
        [](ModelTestBench&, AppModel& model) {
            // As on the orphans page, the section is chosen first and the snapshot written over it
            // afterwards.
            model.selectSection(AppModel::Section::developer);
            const std::string developer = "/Users/jane/Library/Developer/";
            // The sizes add up to 31,350,000,000 bytes, and two of the three exceed what 32 bits
            // can hold, so the pane has to handle large counts. No confidence is given, which
            // leaves makeFinding's default.
            AppModelTestAccess::set(model.snapshot, pseudoSnapshot(
                "/Applications/.Corvanta-DeveloperFiles", "Developer Files",
                {makeFinding({.path = developer + "Xcode/DerivedData", .kind = FindingKind::cache,
                              .byteCount = 8'400'000'000, .displayName = "Xcode DerivedData"}),
                 makeFinding({.path = developer + "Xcode/iOS DeviceSupport", .kind = FindingKind::cache,
                              .byteCount = 21'700'000'000, .displayName = "iOS Device Support"}),
                 makeFinding({.path = developer + "CoreSimulator/Caches", .kind = FindingKind::cache,
                              .byteCount = 1'250'000'000, .displayName = "Simulator Caches"})}));
        },
        [](AppModel& model, ModelChangeBridge& bridge, AppIconLoader&) {
            return new DeveloperFilesView(model, bridge);
        });
}

}  // namespace corvanta
