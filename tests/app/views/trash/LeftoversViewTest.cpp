/*
 * Drives a real LeftoversView on top of a test model and compares what its widgets show and do. A
 * test shows the view, puts a scan state straight into the model, lets settle() run the executor
 * and the Qt events, and then reads widget dumps, clicks rows or buttons, and checks both view and
 * model. Reading before settling can see the previous state. The tests go from the plain states
 * through the list, tooltips, selection, sorting and search to how the view reacts when the scan
 * underneath it changes.
 */
#include "app/views/trash/LeftoversView.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/trash/LeftoverRowDelegate.h"
#include "app/views/trash/LeftoversListModel.h"
#include "app/views/trash/LeftoversListView.h"
#include "tests/app/kit/TrashGallery.h"
#include "kit/trash/DateFormat.h"
#include "tests/app/kit/Rendering.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvanta {
namespace {

class LeftoversViewTest : public ::testing::Test {
protected:
    // Returns a view that is exposed and settled. An idle, unscanned model gets scanned during
    // this call, so tests that need rows call scanned() afterwards. The fixed size matters to the
    // tests about shortened text, which rely on long names not fitting.
    std::unique_ptr<LeftoversView> show() {
        LeftoversView::SystemServices services;
        // Links are recorded in opened, so a click never leaves the test and the exact address can
        // be compared.
        services.openURL = [this](const std::string& url) { opened.push_back(url); };
        auto view = std::make_unique<LeftoversView>(*mw.model, *mw.bridge, std::move(services));
        view->resize(760, 620);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return view;
    }

    void scanned(std::vector<LeftoverRow> rows) {
        // Replaces the model's scan result directly, with no files read. The vector is moved in,
        // so a test that passes rows hands over a copy and can go on comparing with its own.
        AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::scanned({std::move(rows)}));
        settle();
    }

    void settle() {
        // The executor goes first because its finished work changes the model, which the view then
        // reacts to. The second round of events gives anything queued during the first a chance to
        // run.
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static std::string contentDump(const LeftoversView& view) {
        // Only the page in view appears in the dump of the stack, so comparing the text also
        // proves which page is current.
        return uiDump(*view.findChild<QWidget*>("trash.content")).toStdString();
    }

    template <typename Widget = CVButton>
    static Widget& child(const LeftoversView& view, const char* name) {
        // The lookup needs both the object name and the type to match. A target that is not a
        // CVButton needs a wider type, such as QAbstractButton for the sort direction.
        auto* widget = view.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    // Clicks the shown row whose item has this name.
    static void clickNamed(LeftoversView& view, const std::string& name, Qt::KeyboardModifiers modifiers = {}) {
        // A position in arranged() is also the row number in the list's model, which lets a name
        // be turned into an index. The first match is clicked.
        const auto& arranged = view.arranged();
        for (std::size_t row = 0; row < arranged.size(); ++row) {
            if (arranged[row].name != name) continue;
            auto& list = view.list();
            // Scrolling must come before the rectangle is read: visualRect() is in viewport
            // coordinates, and a row out of view would give a point outside the area that takes
            // the click.
            list.scrollTo(list.model()->index(int(row), 0));
            const QRect rect = list.visualRect(list.model()->index(int(row), 0));
            QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rect.center());
            return;
        }
        ADD_FAILURE() << "no shown row " << name;
    }

    static std::vector<std::string> names(const std::vector<LeftoverRow>& rows) {
        std::vector<std::string> result;
        for (const auto& row : rows) result.push_back(row.name.str());
        return result;
    }

    MainWindowBench mw;
    // Built from mw, so it must stay declared after it; members are initialised in declaration
    // order. Each test gets a fresh fixture and may change these rows freely.
    std::vector<LeftoverRow> rows = twelveTrashRows(mw.bench.trashFolder(), mw.bench.executor->now());
    std::vector<std::string> opened;
};

TEST_F(LeftoversViewTest, TheHeaderStaysOverEveryState) {
    auto view = show();
    // The content dumps of the other tests start below the header, so its text is pinned here on
    // its own.
    const std::string header = uiDump(*view->findChild<QWidget*>("trash.header")).toStdString();
    EXPECT_EQ(header,
              "QWidget #trash.header\n"
              "  corvanta::TintedLabel #trash.title \"Trash\"\n"
              "  corvanta::TintedLabel #trash.subtitle \"Everything in your Trash. Items the system owns - usually "
              "from apps installed or removed with administrator rights - are marked System-owned; macOS won't let "
              "you empty or Put those Back without a password.\"\n");
}

TEST_F(LeftoversViewTest, ProgressAccessDeniedAndEmptyStates) {
    // Set before the view appears, so its first display already finds work running and shows
    // progress, not the result of a scan.
    AppModelTestAccess::set(mw.model->isWorking, true);
    auto view = show();
    EXPECT_EQ(contentDump(*view), "QStackedWidget #trash.content\n"
        "  corvanta::PaneProgress #trash.progress\n"
        "    corvanta::BusyIndicator\n"
        "    corvanta::TintedLabel \"Checking your Trash…\"\n");

    // Both values change before events run again. An idle model with nothing scanned would make
    // the visible view start a scan of its own, as the last test shows.
    AppModelTestAccess::set(mw.model->isWorking, false);
    AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::accessDenied());
    settle();
    EXPECT_EQ(contentDump(*view), "QStackedWidget #trash.content\n"
        "  QWidget #trash.accessDenied\n"
        "    corvanta::SymbolLabel symbol=lock.shield\n"
        "    corvanta::TintedLabel \"Full Disk Access needed\"\n"
        "    corvanta::TintedLabel \"Corvanta needs Full Disk Access to read your Trash. Grant it in System Settings, then reopen the app.\"\n"
        "    corvanta::CVButton #trash.openFullDiskAccess \"Open Full Disk Access Settings\" symbol=arrow.up.forward.app tooltip=\"Open System Settings → Privacy & Security → Full Disk Access so you can turn Corvanta on.\"\n");
    QTest::mouseClick(&child(*view, "trash.openFullDiskAccess"), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"});

    // A finished scan without rows is a state of its own, with a different pane from a Trash that
    // was never scanned.
    scanned({});
    EXPECT_EQ(contentDump(*view), "QStackedWidget #trash.content\n"
        "  corvanta::PaneEmptyState #trash.empty\n"
        "    corvanta::SymbolLabel symbol=checkmark.shield\n"
        "    corvanta::TintedLabel \"Your Trash is empty\"\n"
        "    corvanta::TintedLabel \"There's nothing in your Trash to manage.\"\n");
}

TEST_F(LeftoversViewTest, ManagerListsTwelveRowsThroughTheModelsRoles) {
    auto view = show();
    scanned(rows);
    EXPECT_EQ(uiDump(*view->findChild<QWidget*>("trash.controlBar")).toStdString(), "QWidget #trash.controlBar\n"
        "  corvanta::TintedLabel #trash.summary \"12 items · 3.64 GB\"\n"
        "  corvanta::CVButton #trash.selectToggle \"Select All\" tooltip=\"Select every item shown.\"\n"
        "  corvanta::CVButton #trash.sortMenu \"Sort: Size\" symbol=arrow.up.arrow.down tooltip=\"Change how items are sorted.\"\n"
        "  corvanta::SymbolButton #trash.sortDirection symbol=arrow.down tooltip=\"Sorted descending. Click to reverse (ascending).\"\n"
        "  corvanta::TrashSearchField #trash.searchBox\n"
        "    corvanta::SymbolLabel symbol=magnifyingglass\n"
        "    QLineEdit #trash.search\n");
    EXPECT_EQ(uiDump(*view->findChild<QWidget*>("trash.actionBar")).toStdString(), "QWidget #trash.actionBar\n"
        "  corvanta::TintedLabel #trash.selectionSummary \"No items selected\"\n"
        "  corvanta::CVButton #trash.putBack \"Put Back\" tooltip=\"Return the selected items to the folders they came from. Nothing is deleted.\" disabled\n"
        "  corvanta::CVButton #trash.delete \"Delete…\" tooltip=\"Permanently remove the selected items from your Trash. This cannot be undone.\" disabled\n");
    const auto* search = view->findChild<QLineEdit*>("trash.search");
    EXPECT_EQ(search->placeholderText(), "Search");
    EXPECT_EQ(search->accessibleName(), "Search the Trash");
    const auto& model = view->list().listModel();
    // Checks the model's indexes, parents and counts for consistency, and does so again when the
    // model signals a change. Warning mode logs problems and lets the test go on. The cast is
    // there because the tester takes a non-const pointer.
    QAbstractItemModelTester tester(const_cast<LeftoversListModel*>(&model),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // Must stop the test on failure, since the lines below read fixed rows up to 11.
    ASSERT_EQ(model.rowCount(), 12);
    int systemOwned = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // The text a screen reader gets must come from the same row, at the same position, as the
        // view's own arrangement.
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().toStdString(), view->arranged()[std::size_t(row)].name);
        systemOwned += index.data(LeftoversListModel::SystemOwnedRole).toBool() ? 1 : 0;
    }
    EXPECT_EQ(systemOwned, 3);
    // Largest first; unknown sizes last.
    EXPECT_EQ(view->arranged().front().name, "Holiday Photos 2023");
    EXPECT_EQ(model.index(0).data(LeftoversListModel::SizeTextRole).toString(), "2.34 GB");
    EXPECT_EQ(model.index(11).data(LeftoversListModel::SizeTextRole).toString(), "-");
    const auto arranged = view->arranged();
    const auto undatedAt = std::find_if(arranged.begin(), arranged.end(), [](const LeftoverRow& row) {
        return !row.dateTrashed;
    });
    const QModelIndex undated = model.index(int(undatedAt - arranged.begin()));
    EXPECT_EQ(undated.data(LeftoversListModel::DateTextRole).toString(), "Date unknown");
    // Without a date there is no "Moved to the Trash" sentence to show, so the row's tooltip falls
    // back to the path.
    EXPECT_EQ(undated.data(Qt::ToolTipRole), undated.data(LeftoversListModel::PathRole));
    EXPECT_EQ(model.index(0).data(LeftoversListModel::DateTextRole).toString(), "Trashed 1 month ago");
    EXPECT_EQ(model.index(0).data(LeftoversListModel::TriageHelpRole).toString(), "Personal media · Large folder you created");

    // Help over the triage pill is the pill's; elsewhere the row's.
    auto& list = view->list();
    const QRect first = list.visualRect(model.index(0));
    // Sending the help event directly skips the hover delay, so the tooltip's text can be read
    // back right after the event returns.
    const auto helpAt = [&list](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(helpAt(LeftoverRowDelegate::triagePillRect(first, model, 0).center()),
              "Personal media · Large folder you created");
    // A point 20 pixels in from the right edge is clear of the pill. The expected date is
    // formatted with the current calendar because the view shows local time, which differs between
    // machines.
    EXPECT_EQ(helpAt(QPoint(first.right() - 20, first.center().y())).toStdString(),
              "Moved to the Trash on " + DateFormat::absolute(*arranged[0].dateTrashed, Calendar::current()));
}

// Names and paths from disk may look like markup; the tooltip shows them as they are.
TEST_F(LeftoversViewTest, ANameOrOriginCutShortShowsItsWholeTextAsPlainTextHelp) {
    // The tags and the ampersand would change or vanish if treated as markup, and the 120 letters
    // make sure the name cannot fit on its line.
    const std::string longName = "<b>Quarterly</b> & " + std::string(120, 'x') + " report.pdf";
    const std::string longOrigin = "/Users/me/<i>Projects</i>/" + std::string(150, 'y');
    rows[0].name = longName;
    rows[0].originalLocation = SharedText(longOrigin);
    // Without a size this row sorts to the end with the other unknown ones, so it has to be found
    // by name and scrolled to before it can be tested.
    rows[0].sizeBytes.reset();
    // This row keeps its short name and serves as the counterexample: nothing of its name is cut,
    // so it must show the usual date help.
    rows[1].originalLocation.reset();
    // Names that run right to left, cut short as well.
    std::string hebrewName;
    std::string arabicName;
    // Twelve repeats make both names too long for the line, while the ending added below runs left
    // to right, so the shortened text mixes directions.
    for (int word = 0; word < 12; ++word) {
        hebrewName += "\u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9 ";
        arabicName += "\u062A\u0642\u0631\u064A\u0631 \u0633\u0646\u0648\u064A ";
    }
    rows[2].name = hebrewName + "2023.pdf";
    rows[3].name = arabicName + "2023.pdf";
    auto view = show();
    scanned(rows);
    auto& list = view->list();
    const auto& model = list.listModel();
    const auto& arranged = view->arranged();
    // The view sorts its rows, so an index into rows says nothing about the position on screen.
    const auto rowNamed = [&](const std::string& name) {
        const auto at = std::find_if(arranged.begin(), arranged.end(), [&](const LeftoverRow& row) { return row.name == name; });
        return int(at - arranged.begin());
    };
    // What a tooltip shows, as the user reads it.
    const auto helpAt = [&list](int row, QPoint offsetFromPill) {
        list.scrollTo(list.model()->index(row, 0));
        const QRect pill = LeftoverRowDelegate::triagePillRect(list.visualRect(list.model()->index(row, 0)),
                                                               list.listModel(), row);
        const QPoint at = pill.topLeft() + offsetFromPill;
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        // Reads the tooltip as rich text, the way it is displayed. Had the name been passed on
        // unescaped, its b tags would be swallowed here and the comparison with the raw name would
        // fail.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return shown.toPlainText().toStdString();
    };
    const int cut = rowNamed(longName);
    const int whole = rowNamed(rows[1].name.str());
    // Four pixels right of the pill's left edge and eight above its top, which lands on the name's
    // line.
    const QPoint onName(4, -8);
    const int nearRowEnd = list.viewport()->width() - 40;
    const auto onOrigin = [&](int row) {
        const QRect pill = LeftoverRowDelegate::triagePillRect(list.visualRect(model.index(row, 0)), model, row);
        // helpAt() adds the pill's corner back, so taking off its left edge leaves a fixed x. With
        // a viewport 700 wide and a pill starting at 60, the offset is 600 and the point lies at
        // 660, which is 40 short of the end. The height puts it level with the pill's middle.
        return QPoint(nearRowEnd - pill.left(), pill.height() / 2);
    };
    EXPECT_EQ(helpAt(cut, onName), longName);
    EXPECT_EQ(helpAt(rowNamed(rows[2].name.str()), onName), rows[2].name);
    EXPECT_EQ(helpAt(rowNamed(rows[3].name.str()), onName), rows[3].name);
    EXPECT_EQ(helpAt(cut, onOrigin(cut)), longOrigin);
    // A name that fits keeps the row's help.
    EXPECT_EQ(helpAt(whole, onName), "Moved to the Trash on " + DateFormat::absolute(*rows[1].dateTrashed, Calendar::current()));
}

// Marks stacked above and below a name reach far past its line; they stay in its row.
TEST_F(LeftoversViewTest, ANameOfStackedMarksIsDrawnOnlyInItsRow) {
    // One letter carries forty combining marks, twenty above and twenty below, so the name is very
    // narrow but far taller than a line of text.
    std::string stacked = "Z";
    for (int mark = 0; mark < 20; ++mark) stacked += "\u0302";
    for (int mark = 0; mark < 20; ++mark) stacked += "\u0316";
    rows[0].name = stacked;
    auto view = show();
    scanned(rows);
    const auto& arranged = view->arranged();
    const auto at = std::find_if(arranged.begin(), arranged.end(), [&](const LeftoverRow& row) { return row.name == stacked; });
    // Stops here if the name is not found, because the end iterator would give an index past the
    // last row.
    ASSERT_NE(at, arranged.end());
    auto& list = view->list();
    EXPECT_FALSE(rowDrawsOutsideItself(list, list.model()->index(int(at - arranged.begin()), 0)));
}

TEST_F(LeftoversViewTest, ClicksSelectAndTheListReportsTheSelection) {
    auto view = show();
    scanned(rows);
    clickNamed(*view, "Quill.pkg");
    clickNamed(*view, "Meeting Notes.txt", Qt::ShiftModifier);
    clickNamed(*view, "Holiday Photos 2023", Qt::ControlModifier);
    // Shift takes the five rows from Quill.pkg to Meeting Notes.txt in shown order, and Control
    // adds a sixth. The result follows the list and not the clicks, so the row clicked last comes
    // first.
    EXPECT_EQ(names(view->selectedRows()),
              (std::vector<std::string>{"Holiday Photos 2023", "Quill.pkg", "Lumen Plugins.bundle", "Installer Logs",
                                        "com.example.bluebird.plist", "Meeting Notes.txt"}));
    EXPECT_EQ(view->selection().anchor, rows[3].id());
    // The view's selection has to be mirrored in Qt's selection model and in the accessibility
    // tree, so all of them are checked for the same clicks.
    auto* selectionModel = view->list().selectionModel();
    EXPECT_EQ(selectionModel->selectedIndexes().size(), 6);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view->list());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* holiday = list->child(0);
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->text(QAccessible::Name), "Holiday Photos 2023");
    EXPECT_TRUE(holiday->state().selected);
    // Row 2 lies between the first row and the Shift range. It must stay unselected, which shows
    // that Control added one row without filling the gap.
    EXPECT_FALSE(list->child(2)->state().selected);
    EXPECT_EQ(child<QWidget>(*view, "trash.selectionSummary").property("text").toString(), "6 selected · 2.4 GB");

    // A click without modifiers replaces the whole selection, so six rows become one.
    clickNamed(*view, "Inkwell Helper");
    EXPECT_EQ(names(view->selectedRows()), std::vector<std::string>{"Inkwell Helper"});
    EXPECT_EQ(selectionModel->selectedIndexes().size(), 1);
}

TEST_F(LeftoversViewTest, PutBackAndDeleteFollowTheSelection) {
    auto view = show();
    scanned(rows);
    auto& putBack = child(*view, "trash.putBack");
    auto& remove = child(*view, "trash.delete");
    EXPECT_FALSE(putBack.isEnabled());
    EXPECT_FALSE(remove.isEnabled());

    clickNamed(*view, "Quill.pkg");  // system-owned, no original location
    clickNamed(*view, "Metronome Samples", Qt::ControlModifier);
    // Neither row has an original location, so nothing could be returned and the tooltip says why.
    // Delete does not depend on that and is available.
    EXPECT_FALSE(putBack.isEnabled());
    EXPECT_EQ(putBack.toolTip(), "Some selected items have no saved original location, so macOS can't Put them back.");
    EXPECT_TRUE(remove.isEnabled());
    // One row that can go back is enough to enable the button, although the other two still
    // cannot.
    clickNamed(*view, "Installer Logs", Qt::ControlModifier);
    EXPECT_TRUE(putBack.isEnabled());
    EXPECT_EQ(putBack.toolTip(), "Return the selected items to the folders they came from. Nothing is deleted.");

    QTest::mouseClick(&putBack, Qt::LeftButton);
    EXPECT_TRUE(mw.model->pendingPutBackConfirmation());
    // Three rows are selected, but only the one with an original location goes into the request.
    EXPECT_EQ(names(AppModelTestAccess::pendingPutBackRows(*mw.model)), std::vector<std::string>{"Installer Logs"});

    // Stands for text left from an earlier confirmation. Asking to delete must clear it, which the
    // last check of this test confirms.
    AppModelTestAccess::set(mw.model->deletePhraseInput, "typed");
    QTest::mouseClick(&remove, Qt::LeftButton);
    EXPECT_TRUE(mw.model->pendingDeleteConfirmation());
    // Unlike Put Back, deleting takes all three selected rows, and not in the order they were
    // clicked.
    EXPECT_EQ(names(mw.model->rowsToDelete()),
              (std::vector<std::string>{"Metronome Samples", "Quill.pkg", "Installer Logs"}));
    ASSERT_TRUE(mw.model->deletePreview().has_value());
    EXPECT_EQ(mw.model->deletePreview()->itemCount, 3);
    EXPECT_FALSE(mw.model->deletePreview()->requiresTypedPhrase);
    EXPECT_EQ(mw.model->deletePhraseInput(), "");
}

TEST_F(LeftoversViewTest, SortKeysTakeTheirDefaultDirection) {
    auto view = show();
    scanned(rows);
    auto& menu = view->sortMenu();
    // Collects every checked label, so comparing with a single entry also proves that the previous
    // key was unchecked.
    const auto checked = [&menu] {
        QStringList labels;
        for (const QAction* action : menu.actions())
            if (action->isChecked()) labels << action->text();
        return labels;
    };
    EXPECT_EQ(checked(), QStringList{"Size"});
    // Triggering the action picks the key without opening the menu. Name starts ascending,
    // although the list was sorted descending by size until now.
    menu.actions()[1]->trigger();
    EXPECT_EQ(child(*view, "trash.sortMenu").text(), "Sort: Name");
    EXPECT_EQ(checked(), QStringList{"Name"});
    EXPECT_EQ(view->arranged().front().name, "Archive Utility Pro.app");
    auto& direction = child<QAbstractButton>(*view, "trash.sortDirection");
    EXPECT_EQ(direction.toolTip(), "Sorted ascending. Click to reverse (descending).");
    QTest::mouseClick(&direction, Qt::LeftButton);
    EXPECT_EQ(view->arranged().front().name, "Screen Recording.mov");
    EXPECT_EQ(direction.toolTip(), "Sorted descending. Click to reverse (ascending).");
    // Picking the key already in use does not flip the direction: it goes back to the key's
    // default, so the descending order set by the button becomes ascending again.
    menu.actions()[1]->trigger();
    EXPECT_EQ(view->arranged().front().name, "Archive Utility Pro.app");
    menu.actions()[2]->trigger();
    EXPECT_EQ(view->arranged().front().name, "Canvas Studio Caches");
    EXPECT_EQ(view->arranged().back().name, "Lumen Plugins.bundle");
}

TEST_F(LeftoversViewTest, SearchHidesRowsButKeepsTheirSelection) {
    auto view = show();
    scanned(rows);
    clickNamed(*view, "Quill.pkg");
    auto* field = view->findChild<QLineEdit*>("trash.search");
    QTest::keyClicks(field, "library");
    // The filter leaves four of the twelve rows. Quill.pkg is not among them, so the toggle still
    // offers to select all.
    EXPECT_EQ(view->arranged().size(), 4u);
    auto& toggle = child(*view, "trash.selectToggle");
    EXPECT_EQ(toggle.text(), "Select All");
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(view->selectedRows().size(), 4u);
    EXPECT_EQ(toggle.text(), "Deselect All");
    EXPECT_EQ(toggle.toolTip(), "Clear the selection.");
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // selectedRows() covers shown rows only. Deselecting cleared the four matches and left the
    // hidden Quill.pkg selected, as the end of this test proves.
    EXPECT_TRUE(view->selectedRows().empty());

    field->setText("nothing like this");
    // With no match the control bar still counts all twelve items, since the summary is about the
    // whole Trash. The toggle is disabled because there is nothing to select, and the action bar
    // ignores the hidden selection, so a row out of sight cannot be deleted from here.
    EXPECT_EQ(contentDump(*view), "QStackedWidget #trash.content\n"
        "  QWidget #trash.manager\n"
        "    QWidget #trash.controlBar\n"
        "      corvanta::TintedLabel #trash.summary \"12 items · 3.64 GB\"\n"
        "      corvanta::CVButton #trash.selectToggle \"Select All\" tooltip=\"Select every item shown.\" disabled\n"
        "      corvanta::CVButton #trash.sortMenu \"Sort: Size\" symbol=arrow.up.arrow.down tooltip=\"Change how items are sorted.\"\n"
        "      corvanta::SymbolButton #trash.sortDirection symbol=arrow.down tooltip=\"Sorted descending. Click to reverse (ascending).\"\n"
        "      corvanta::TrashSearchField #trash.searchBox\n"
        "        corvanta::SymbolLabel symbol=magnifyingglass\n"
        "        QLineEdit #trash.search \"nothing like this\"\n"
        "        corvanta::SymbolButton #trash.search.clear symbol=xmark.circle.fill tooltip=\"Clear the search.\"\n"
        "    corvanta::HairlineDivider\n"
        "    QStackedWidget\n"
        "      QWidget #trash.noMatch\n"
        "        corvanta::SymbolLabel symbol=magnifyingglass\n"
        "        corvanta::TintedLabel \"No items match your search.\"\n"
        "        corvanta::CVButton #trash.clearSearch \"Clear search\"\n"
        "    QWidget #trash.actionBar\n"
        "      corvanta::TintedLabel #trash.selectionSummary \"No items selected\"\n"
        "      corvanta::CVButton #trash.putBack \"Put Back\" tooltip=\"Return the selected items to the folders they came from. Nothing is deleted.\" disabled\n"
        "      corvanta::CVButton #trash.delete \"Delete…\" tooltip=\"Permanently remove the selected items from your Trash. This cannot be undone.\" disabled\n");
    QTest::mouseClick(&child(*view, "trash.clearSearch"), Qt::LeftButton);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(names(view->selectedRows()), std::vector<std::string>{"Quill.pkg"});
}

TEST_F(LeftoversViewTest, AChangedTrashDropsTheSelectionOnlyWhileTheListIsShown) {
    auto view = show();
    scanned(rows);
    clickNamed(*view, "Quill.pkg");
    // Switches the pane to progress, so the next scan arrives while the list is not shown.
    AppModelTestAccess::set(mw.model->isWorking, true);
    settle();
    auto fewer = rows;
    fewer.pop_back();
    // The new scan is in place before the work ends, so the list comes back with 11 rows.
    // Quill.pkg is still one of them and stays selected.
    AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::scanned({fewer}));
    AppModelTestAccess::set(mw.model->isWorking, false);
    settle();
    EXPECT_EQ(names(view->selectedRows()), std::vector<std::string>{"Quill.pkg"});

    fewer.pop_back();
    // This time the list is on screen when it changes from 11 rows to 10. The selection and its
    // anchor are both dropped, even though Quill.pkg is still there.
    scanned(fewer);
    EXPECT_TRUE(view->selection().selectedIDs.empty());
    EXPECT_FALSE(view->selection().anchor.has_value());
}

TEST_F(LeftoversViewTest, TheListShowsTheModelsRowsWithoutHoldingAnOlderScan) {
    auto view = show();
    scanned(rows);
    clickNamed(*view, "Quill.pkg");
    // An equal scan takes the place of the shown one: the list and its selection stay, the old scan goes.
    const std::weak_ptr<const LeftoversScanState> first = mw.model->leftovers.shared();
    scanned(rows);
    // The weak pointer owns nothing itself, so it expires only if the view and its list have let
    // go of the old scan too. Holding on would keep a second full set of rows in memory.
    EXPECT_TRUE(first.expired());
    const LeftoverRow& shown = view->list().listModel().rowAt(0);
    // Compares addresses, not values: the listed row must be the very object in the model's
    // current scan, because an equal copy or a row of the old scan would look the same.
    EXPECT_TRUE(std::ranges::any_of(mw.model->leftovers().result.rows, [&](const auto& row) { return &row == &shown; }));
    EXPECT_EQ(view->arranged(), LeftoverArranger::arrange(rows, "", LeftoverSortKey::size, LeftoverSortDirection::descending));
    EXPECT_EQ(names(view->selectedRows()), std::vector<std::string>{"Quill.pkg"});

    // A scan that lands while other work still shows progress is listed once the work ends.
    AppModelTestAccess::set(mw.model->isWorking, true);
    // Lets the view switch to progress first; otherwise the shorter scan would reach a list that
    // is still shown.
    settle();
    auto fewer = rows;
    fewer.pop_back();
    // scanned() settles while work is still marked as running, so the view has already seen this
    // scan when the work ends. It must still end up with 11 rows and not the earlier 12.
    scanned(fewer);
    AppModelTestAccess::set(mw.model->isWorking, false);
    settle();
    EXPECT_EQ(view->arranged().size(), fewer.size());
}

TEST_F(LeftoversViewTest, AnUnscannedTrashIsScannedEachTimeItComesOnScreen) {
    auto view = show();  // scans the fixture home's empty Trash
    EXPECT_EQ(view->shownContent(), LeftoversContent::empty);
    // Processes events without settle(), which would run the executor and could finish the scan
    // before isWorking() is read. A true result means that the view has just asked for a scan.
    const auto resetAndLook = [this] {
        AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::notScanned());
        QApplication::processEvents();
        QApplication::processEvents();
        return mw.model->isWorking();
    };
    EXPECT_TRUE(resetAndLook());
    settle();
    EXPECT_EQ(view->shownContent(), LeftoversContent::empty);
    view->hide();
    // A hidden view leaves the unscanned Trash alone, so no work starts until someone can see the
    // result.
    EXPECT_FALSE(resetAndLook());
    // Coming back on screen starts the scan that was held off. The executor is not run afterwards,
    // so the work and its status message can still be observed.
    view->show();
    EXPECT_TRUE(mw.model->isWorking());
    EXPECT_EQ(mw.model->statusMessage(), "Checking your Trash…");
}

}  // namespace
}  // namespace corvanta
