/*
 * Checks the root window's rules as plain functions, with no window: the rescan a section offers,
 * the dropped URL that is accepted, the stacking of modal layers and the sidebar width correction.
 * Most tests pass values in and compare the answer. The layer test needs a model, whose flags it
 * sets directly before it walks the layer list.
 */
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootText.h"
#include "app/views/root/WindowBridges.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Section = AppModel::Section;
using Action = RootText::RescanAction;

// History and bulk have no rescan of their own, so they give an empty optional, the general help
// text and a disabled button even when the model is idle.
TEST(RootTextTest, RescanFollowsTheSectionAndIsOffWhileWorking) {
    struct Case {
        Section section;
        std::optional<Action> action;
        std::string help;
    };
    const Case cases[] = {
        {Section::applications, Action::loadApplications, "Rescan the applications installed on this Mac."},
        {Section::orphans, Action::scanOrphans, "Cross-check app identifiers and history-linked diagnostics again."},
        {Section::developer, Action::scanDevArtifacts, "Search the developer-artifact locations again."},
        {Section::leftovers, Action::scanLeftovers, "Scan your Trash again."},
        {Section::history, std::nullopt, "Rescan the current view."},
        {Section::bulk, std::nullopt, "Rescan the current view."},
    };
    for (const Case& c : cases) {
        const auto rescan = RootText::currentRescan(c.section);
        SCOPED_TRACE(RootText::sectionKey(c.section));
        ASSERT_EQ(rescan.has_value(), c.action.has_value());
        // The assertion above matched the presence of both optionals, so c.action holds a value
        // whenever rescan does.
        if (rescan) {
            EXPECT_EQ(rescan->action, *c.action);
        }
        EXPECT_EQ(RootText::rescanHelp(rescan), c.help);
        EXPECT_EQ(RootText::rescanEnabled(rescan, false), c.action.has_value());
        EXPECT_FALSE(RootText::rescanEnabled(rescan, true));
    }
}

TEST(RootTextTest, ADropReviewsOnlyAFirstLocalFile) {
    const QUrl app = QUrl::fromLocalFile("/Applications/Editor.app");
    const QUrl other = QUrl::fromLocalFile("/Applications/Other.app");
    const QUrl remote("https://example.com/Editor.app");
    EXPECT_EQ(RootText::droppedApplicationURL({app, other}), app);
    // The first URL decides alone: a remote one in front refuses the drop, and the local file
    // after it isn't tried.
    EXPECT_EQ(RootText::droppedApplicationURL({remote, app}), std::nullopt);
    EXPECT_EQ(RootText::droppedApplicationURL({}), std::nullopt);
}

TEST(RootTextTest, ModelLayersStackInOrderAndFollowTheirFlags) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    AppModelTestAccess::set(model->pendingHelperSetupInfo, true);
    AppModelTestAccess::set(model->pendingTrashConfirmation, true);
    AppModelTestAccess::set(model->showingSettings, true);
    std::vector<ModalLayer> open;
    // Starting from the notice layer lets one strict comparison check both that the first modal
    // layer is above it and that no two layers share a place.
    std::size_t below = std::size_t(noticeLayer);
    for (const auto& entry : modelLayers(*model)) {
        EXPECT_GT(std::size_t(entry.layer), below) << "above the notice and every earlier layer";
        below = std::size_t(entry.layer);
        if (entry.open) open.push_back(entry.modal);
    }
    EXPECT_EQ(std::size_t(modelLayers(*model).size()), modalLayerCount);
    EXPECT_LT(below, windowLayerCount);
    // The order is that of the layer list, not of the writes: helperSetup was set first but comes
    // after trashConfirmation.
    EXPECT_EQ(open, (std::vector<ModalLayer>{ModalLayer::trashConfirmation, ModalLayer::helperSetup,
                                             ModalLayer::settings}));
    model->closeModalLayer(ModalLayer::helperSetup);
    EXPECT_FALSE(model->pendingHelperSetupInfo());
}

TEST(RootTextTest, OnlyAWidthOffByMoreThanHalfAPixelIsPutBack) {
    EXPECT_FALSE(sidebarWidthNeedsReassert(260, 260));
    // Exactly half a pixel off is still accepted. The value 0.5 has an exact binary form, so
    // rounding can't tip this case.
    EXPECT_FALSE(sidebarWidthNeedsReassert(260.5, 260));
    EXPECT_TRUE(sidebarWidthNeedsReassert(260.6, 260));
    EXPECT_TRUE(sidebarWidthNeedsReassert(240, 260));
}

}  // namespace
}  // namespace corvanta
