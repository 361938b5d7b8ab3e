/*
 * Selects the orphans, developer and bulk sections in turn on one shown window and checks the
 * class of the pane in the detail area.
 */
#include "app/views/bulk/BulkUninstallView.h"
#include "app/views/developer/DeveloperFilesView.h"
#include "app/views/orphans/OrphansView.h"
#include "app/views/root/RootView.h"
#include "tests/app/kit/MainWindowGallery.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Section = AppModel::Section;

TEST(RootToolPanes, EachToolSectionShowsItsPane) {
    MainWindowBench mw;
    RootView view(*mw.model, *mw.bridge);
    view.resize(1180, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Pending events are handled before detail() is read, so a queued pane change is applied
    // first. The second pass takes up what the first left queued.
    const auto shows = [&](Section section) {
        mw.model->selectSection(section);
        QApplication::processEvents();
        QApplication::processEvents();
        return view.detail();
    };
    EXPECT_NE(qobject_cast<OrphansView*>(shows(Section::orphans)), nullptr);
    EXPECT_NE(qobject_cast<DeveloperFilesView*>(shows(Section::developer)), nullptr);
    EXPECT_NE(qobject_cast<BulkUninstallView*>(shows(Section::bulk)), nullptr);
}

}  // namespace
}  // namespace corvanta
