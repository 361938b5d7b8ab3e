/*
 * Checks the list model behind the sidebar: its row order and roles, which rows are highlighted,
 * and how names are escaped in tooltips. The tests fill it through setContents, then read it back
 * through the ordinary Qt index and data calls. Row numbers are written out, so they depend on the
 * fixed layout of a header, the tools, a second header and the applications.
 */
#include "app/views/sidebar/SidebarListModel.h"
#include "tests/app/modelkit/ModelTestBench.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Kind = SidebarItem::Kind;
using RowKind = SidebarListModel::RowKind;
using Section = AppModel::Section;

// A role without a value reads as an empty string here, so the test for a missing version looks at
// the QVariant itself.
QStringList column(const SidebarListModel& model, int role) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) values << model.index(row).data(role).toString();
    return values;
}

class SidebarListModelTest : public ::testing::Test {
protected:
    SidebarListModel model;
    // Watches the model's signals and indexes throughout each test and aborts on a breach of the
    // item model contract. It is declared after the model, so it goes away first.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    InstalledApplication editor = fixtureApplication("Editor", "/Applications/Editor.app", "com.example.editor");
    InstalledApplication tool = fixtureApplication("Tool", "/Applications/Tool.app");
};

TEST_F(SidebarListModelTest, RowsAreTheHeadersToolsAndApplicationsInOrder) {
    editor.version = "2.1";
    model.setContents(false, {editor, tool});
    EXPECT_EQ(column(model, Qt::DisplayRole),
              (QStringList{"Tools", "Bulk Uninstall", "Possible Orphans", "Manage Trash", "Uninstall History",
                           "Applications", "Editor", "Tool"}));
    EXPECT_EQ(column(model, SidebarListModel::IdentifierRole),
              (QStringList{"sidebar.header.tools", "sidebar.tool.bulk", "sidebar.tool.orphans", "sidebar.tool.trash",
                           "sidebar.tool.history", "sidebar.header.applications", "sidebar.app.Editor.app",
                           "sidebar.app.Tool.app"}));
    EXPECT_EQ(model.kindAt(0), RowKind::header);
    EXPECT_EQ(model.kindAt(3), RowKind::tool);
    EXPECT_EQ(model.kindAt(6), RowKind::application);
    EXPECT_EQ(model.itemAt(0), std::nullopt);
    EXPECT_EQ(model.itemAt(3), SidebarItem::tool(Kind::leftovers));
    EXPECT_EQ(model.itemAt(7), SidebarItem::app(tool.url));
    // Row 5 is the "Applications" header, which must not be selectable.
    EXPECT_EQ(model.flags(model.index(5)) & Qt::ItemIsSelectable, Qt::NoItemFlags);
    EXPECT_EQ(model.index(6).data(Qt::AccessibleTextRole).toString(), "Editor");
    EXPECT_EQ(model.index(6).data(Qt::AccessibleDescriptionRole).toString(),
              "Editor\ncom.example.editor\n/Applications/Editor.app");
    EXPECT_EQ(model.index(6).data(SidebarListModel::VersionRole).toString(), "2.1");
    EXPECT_FALSE(model.index(7).data(SidebarListModel::VersionRole).isValid());
    EXPECT_EQ(model.index(1).data(SidebarListModel::SymbolRole).toString(), "square.stack.3d.up");

    model.setContents(true, {tool});
    // The count is 8 as before, but made up differently: two headers, five tools and one
    // application instead of two, four and two. Tool therefore stays at row 7 although Editor has
    // gone.
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.itemAt(5), SidebarItem::tool(Kind::developer));
    EXPECT_EQ(model.rowOf(SidebarItem::app(tool.url)), 7);
    EXPECT_EQ(model.rowOf(SidebarItem::app(editor.url)), -1);
}

TEST_F(SidebarListModelTest, OneRowIsHighlightedAndOnlyChangedRowsAreReported) {
    model.setContents(false, {editor, tool});
    // Attached after the contents are set, so it counts just what the selection changes cause.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setSelection(Section::applications, tool.url);
    EXPECT_EQ(model.selectedRows(), std::vector<int>{7});
    EXPECT_EQ(changed.count(), 1);
    model.setSelection(Section::leftovers, tool.url);
    EXPECT_EQ(model.selectedRows(), std::vector<int>{3});
    EXPECT_TRUE(model.index(3).data(SidebarListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.index(7).data(SidebarListModel::SelectedRole).toBool());
    // Moving the highlight touches two rows, 7 switching off and 3 switching on, each with its own
    // signal: 1 + 2 = 3.
    EXPECT_EQ(changed.count(), 3);
    // Dropping the application while the trash tool is highlighted changes no row's look, so no
    // signal may follow.
    model.setSelection(Section::leftovers, std::nullopt);
    EXPECT_EQ(changed.count(), 3);
    model.setSelection(Section::applications, std::nullopt);  // nothing highlighted
    EXPECT_TRUE(model.selectedRows().empty());
}

TEST_F(SidebarListModelTest, TooltipsShowNamesFromDiskVerbatim) {
    // Qt renders tooltip text that looks like markup as rich text, so names and identifiers must
    // be escaped there. The display role keeps the raw characters, or the entities would show up
    // in the list.
    const auto hostile = fixtureApplication("<font color=\"red\" size=\"6\">RED</font> Timer", "/Applications/Timer.app",
                                            "com.example.<b>evil</b>");
    model.setContents(false, {hostile});
    const QString tooltip = model.index(6).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tooltip.contains("&lt;font color=&quot;red&quot; size=&quot;6&quot;&gt;RED&lt;/font&gt; Timer"));
    EXPECT_TRUE(tooltip.contains("com.example.&lt;b&gt;evil&lt;/b&gt;"));
    EXPECT_EQ(model.index(6).data(Qt::DisplayRole).toString(), "<font color=\"red\" size=\"6\">RED</font> Timer");
}

}  // namespace
}  // namespace corvanta
