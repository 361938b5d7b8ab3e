/*
 * Checks the texts of the sidebar's rows and what selecting a row does to the model. The first
 * tests call SidebarText directly on hand-made items. The later ones run selectSidebarItem against
 * a bench-made model with flows that merely record their names, so the outcome is a call list plus
 * the model's state. No flow really scans, so a test plants results in the model itself to reach
 * the branch taken when they already exist.
 */
#include "app/views/sidebar/SidebarItem.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Kind = SidebarItem::Kind;
using Section = AppModel::Section;

TEST(SidebarItemTest, IdentifiersAreStableDottedNames) {
    // An application is identified by its folder name with extension and spaces kept. The
    // leftovers tool is the odd one out: its identifier ends in "trash", not in the name of its
    // kind.
    const std::pair<SidebarItem, std::string> cases[] = {
        {SidebarItem::app(FileURL::directory("/Applications/Text Editor.app")), "sidebar.app.Text Editor.app"},
        {SidebarItem::tool(Kind::orphans), "sidebar.tool.orphans"},
        {SidebarItem::tool(Kind::history), "sidebar.tool.history"},
        {SidebarItem::tool(Kind::developer), "sidebar.tool.developer"},
        {SidebarItem::tool(Kind::bulk), "sidebar.tool.bulk"},
        {SidebarItem::tool(Kind::leftovers), "sidebar.tool.trash"},
    };
    for (const auto& [item, identifier] : cases) EXPECT_EQ(SidebarText::accessibilityIdentifier(item), identifier);
}

TEST(SidebarItemTest, DeveloperFilesIsAFifthToolOnlyWhileSwitchedOn) {
    std::vector<std::string> titles;
    for (const auto& row : SidebarText::toolRows(false)) titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Bulk Uninstall", "Possible Orphans", "Manage Trash", "Uninstall History"}));
    const auto withDeveloper = SidebarText::toolRows(true);
    ASSERT_EQ(withDeveloper.size(), 5u);
    // The optional row comes last, so switching it on leaves the positions of the other four
    // unchanged.
    EXPECT_EQ(withDeveloper.back().title, "Developer Files");
    EXPECT_EQ(withDeveloper.back().symbol, "hammer");
}

TEST(SidebarItemTest, ApplicationHelpNamesAMissingBundleIdentifier) {
    EXPECT_EQ(SidebarText::applicationHelp(fixtureApplication("Editor", "/Applications/Editor.app", "com.example.editor")),
              "Editor\ncom.example.editor\n/Applications/Editor.app");
    EXPECT_EQ(SidebarText::applicationHelp(fixtureApplication("Tool", "/Applications/Tool.app")),
              "Tool\nNo bundle identifier\n/Applications/Tool.app");
}

TEST(SidebarItemTest, AtMostOneRowIsSelected) {
    const FileURL editor = FileURL::directory("/Applications/Editor.app");
    const auto app = SidebarItem::app(editor);
    EXPECT_TRUE(SidebarText::isSelected(app, Section::applications, editor));
    EXPECT_FALSE(SidebarText::isSelected(app, Section::orphans, editor));
    EXPECT_FALSE(SidebarText::isSelected(app, Section::applications, std::nullopt));
    // An application is still passed as selected here, yet the section decides: the tool row is
    // highlighted and, as the orphans case above shows, the application's row is not.
    EXPECT_TRUE(SidebarText::isSelected(SidebarItem::tool(Kind::leftovers), Section::leftovers, editor));
    EXPECT_FALSE(SidebarText::isSelected(SidebarItem::tool(Kind::bulk), Section::applications, std::nullopt));
}

class SidebarSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        flows.scanOrphans = [this] { calls.push_back("scanOrphans"); };
        flows.showOrphanResults = [this] { calls.push_back("showOrphanResults"); };
        flows.showHistoryStatus = [this] { calls.push_back("showHistoryStatus"); };
        // Unlike the other recorders, this one also moves the model to the developer section. The
        // second developer click in the test below therefore starts from that section and must
        // still scan.
        flows.scanDevArtifacts = [this] {
            calls.push_back("scanDevArtifacts");
            model->selectSection(Section::developer);
        };
        flows.showBulkStatus = [this] { calls.push_back("showBulkStatus"); };
        flows.scanLeftovers = [this] { calls.push_back("scanLeftovers"); };
        flows.showLeftoversStatus = [this] { calls.push_back("showLeftoversStatus"); };
        // The discovery gets its application before the model is made, and the executor is drained
        // afterwards, so work queued while making the model is done before a test body runs.
        bench.discovery->applications = {editor};
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    void select(Kind kind) { selectSidebarItem(*model, flows, SidebarItem::tool(kind)); }

    // Declared before the model, so it is destroyed after it.
    ModelTestBench bench;
    InstalledApplication editor = fixtureApplication("Editor", "/Applications/Editor.app", "com.example.editor");
    std::unique_ptr<AppModel> model;
    SidebarFlows flows;
    std::vector<std::string> calls;
};

TEST_F(SidebarSelectTest, ToolsScanOnlyWhatIsNotThereYet) {
    select(Kind::orphans);
    // One empty group is enough to count as a result, which turns the next click from scanning to
    // showing.
    AppModelTestAccess::set(model->orphanGroups, {OrphanGroup{}});
    select(Kind::orphans);
    select(Kind::leftovers);
    // A refused scan is a state too: the second click reports it instead of scanning again.
    AppModelTestAccess::set(model->leftovers, LeftoversScanState::accessDenied());
    select(Kind::leftovers);
    select(Kind::developer);
    select(Kind::developer);
    select(Kind::history);
    EXPECT_EQ(calls, (std::vector<std::string>{"scanOrphans", "showOrphanResults", "scanLeftovers",
                                               "showLeftoversStatus", "scanDevArtifacts", "scanDevArtifacts",
                                               "showHistoryStatus"}));
    EXPECT_EQ(model->selectedSection(), Section::history);
}

TEST_F(SidebarSelectTest, OnlyBulkUninstallKeepsARunningPass) {
    model->selectBulkApps({editor.url});
    // An empty queue stands in for a running pass; what matters is that the optional holds a
    // value. Clicking the bulk row then keeps it and calls no flow.
    AppModelTestAccess::set(model->bulkQueue, BulkQueue{});
    select(Kind::bulk);
    EXPECT_TRUE(model->bulkQueue().has_value());
    EXPECT_TRUE(calls.empty());
    // Leaving for an application drops both the queue and the picks, so the bulk click that
    // follows finds no pass and shows the status instead.
    selectSidebarItem(*model, flows, SidebarItem::app(editor.url));
    EXPECT_FALSE(model->bulkQueue().has_value());
    EXPECT_TRUE(model->bulkSelectedAppIDs().empty());
    EXPECT_EQ(model->selectedSection(), Section::applications);
    EXPECT_EQ(model->selectedApplicationID(), editor.url);
    select(Kind::bulk);
    EXPECT_EQ(calls, std::vector<std::string>{"showBulkStatus"});
}

}  // namespace
}  // namespace corvanta
