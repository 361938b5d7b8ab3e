/*
 * Builds the whole main window over made-up applications, so it can be rendered or driven without
 * a real system. A bench first discovers its applications with a headless model and then gets a
 * change bridge; a page or a test puts a root view on top of both. The page variants differ in
 * their size, in the application they analyse and in whether a removal result is present, and all
 * of that is settled before the view exists. The remaining functions act on a window already shown
 * and turn the event loop so posted changes reach the widgets.
 */
#include "tests/app/kit/MainWindowGallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/FindingsFixture.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QVBoxLayout>

namespace corvanta {

namespace {

// A null identifier or version means the application has none: the identifier becomes an empty
// optional, and the version keeps whatever the fixture gave it. The path follows from the name, so
// "Lumen" lives at /Applications/Lumen.app.
InstalledApplication application(const char* name, const char* bundleIdentifier, const char* version) {
    auto app = fixtureApplication(name, std::string("/Applications/") + name + ".app",
                                  bundleIdentifier != nullptr ? std::optional<std::string>(bundleIdentifier)
                                                              : std::nullopt);
    if (version != nullptr) app.version = version;
    return app;
}

class MainWindowGalleryPage : public QWidget {
public:
    // `analysed`: the application selected and analysed, if any.
    MainWindowGalleryPage(std::vector<InstalledApplication> applications,
                          const std::optional<InstalledApplication>& analysed, QSize size,
                          std::optional<RemovalOutcome> removal = std::nullopt)
        : bench_(std::move(applications)) {
        setFixedSize(size);
        if (analysed) analyse(*analysed);
        // The outcome is written straight into the model, so no removal runs. Like the analysis
        // above, it comes before the root view is built, which therefore starts from the finished
        // state.
        if (removal) AppModelTestAccess::set(bench_.model->removalOutcome, std::move(*removal));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new RootView(*bench_.model, *bench_.bridge));
    }

private:
    void analyse(const InstalledApplication& application) {
        // The fake analyzer looks up its answer by path, so the snapshot has to be filed before
        // the analysis is asked for. Running the executor until idle then completes the analysis
        // before this returns.
        bench_.bench.analyzer->snapshots[application.url.path] = testing::detailFixtureSnapshot(application);
        bench_.model->selectApplication(application.url);
        bench_.model->analyzeSelected();
        bench_.bench.executor->runUntilIdle();
    }

    MainWindowBench bench_;
};

}  // namespace

std::string longApplicationName() {
    return "Extraordinarily Long Application Name That Keeps Going Well Past Any Reasonable Width For Sidebars, "
           "Headers And Dialogs!";
}

InstalledApplication longNamedApplication() {
    // The name serves for both the display name and the path, so two calls describe the same
    // application; buildLongNameMainWindowGallery relies on that when it lists one copy and
    // analyses another.
    const std::string name = longApplicationName();
    return fixtureApplication(name, "/Applications/" + name + ".app",
                              "com.example.extraordinarily-long-application-name-that-keeps-going-well-past-any-reasonable-"
                              "width-for-sidebars-headers-and-dialogs");
}

std::vector<InstalledApplication> twelveApplications() {
    return {
        application("Archive Utility Pro", "com.example.archiver", "4.2"),
        application("Bluebird", "com.example.bluebird", "2.0.1"),
        application("Canvas Studio", "com.example.canvas", "11.3"),
        application("Drafts Folder", nullptr, "1.0"),
        application("Inkwell", "com.example.inkwell", nullptr),
        application("Lumen", "com.example.lumen", "3.14"),
        application("Metronome", "com.example.metronome", "0.9"),
        application("Quill", "com.example.codeeditor", "7.1"),
        application("Sketchbook", "com.example.sketchbook", "5.5"),
        application("Text Editor", "com.example.texteditor", "1.8"),
        application("Voyager", "com.example.voyager", "12.0"),
        application("Zephyr Mail", "com.example.zephyr", "2024.1"),
    };
}

// Order matters: the applications and the onboarding flag go in before the model is made, and the
// executor runs discovery to its end before the bridge is attached.
MainWindowBench::MainWindowBench(std::vector<InstalledApplication> applications) {
    bench.discovery->applications = std::move(applications);
    bench.defaults->setBool(AppModel::onboardedKey, true);
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    bridge = std::make_unique<ModelChangeBridge>(*model);
}

std::unique_ptr<QWidget> buildMainWindowGallery() {
    return std::make_unique<MainWindowGalleryPage>(twelveApplications(), std::nullopt, QSize(1180, 760));
}

std::unique_ptr<QWidget> buildAnalysedMainWindowGallery() {
    // Index 2 of the list is Canvas Studio; inserting an application ahead of it would change
    // which one is analysed.
    return std::make_unique<MainWindowGalleryPage>(twelveApplications(), twelveApplications()[2], QSize(1180, 760));
}

std::unique_ptr<QWidget> buildRemovalCardMainWindowGallery() {
    return std::make_unique<MainWindowGalleryPage>(twelveApplications(), twelveApplications()[2], QSize(1180, 760),
                                                   removalOutcome(1, 2));
}

void tabToTheCardsDismiss(QWidget& gallery) {
    // Keyboard focus goes to a widget of the active window, so the window is activated and the
    // events served before the button is asked to take it.
    QApplication::setActiveWindow(&gallery);
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    // Without a removal card there is no such button, and the function then changes nothing beyond
    // activating the window.
    if (auto* dismiss = gallery.findChild<QAbstractButton*>(QStringLiteral("card.removal.dismiss")))
        dismiss->setFocus(Qt::TabFocusReason);
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

void openHowItDecidesFromTheHeader(QWidget& gallery) {
    QApplication::processEvents();
    if (auto* information = gallery.findChild<QAbstractButton*>(QStringLiteral("appDetail.transparency")))
        information->click();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

std::unique_ptr<QWidget> buildLongNameMainWindowGallery() {
    auto applications = twelveApplications();
    applications.push_back(longNamedApplication());
    return std::make_unique<MainWindowGalleryPage>(std::move(applications), longNamedApplication(), QSize(980, 700));
}

// The view refers to this bench's model and bridge, so the bench must outlive it. A window that is
// not exposed in time fails the test but is still returned.
std::unique_ptr<RootView> MainWindowBench::showRootView(RootView::Flows flows) {
    auto view = std::make_unique<RootView>(*model, *bridge, std::move(flows));
    view->resize(1180, 760);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

void MainWindowBench::settle() {
    bench.executor->runUntilIdle();
    // One turn delivers the bridge's signal, and what the views post in answer to it needs the
    // second.
    QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace corvanta
