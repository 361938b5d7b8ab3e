/*
 * Checks that very long names and paths are shortened on screen without pushing counts and buttons
 * out of place. Gallery builders supply ready pages, which are shown first because sizes and
 * shortened texts depend on the finished layout. The tests then compare a label's full text with
 * the text it draws, and the place of each neighbour with the area around it.
 */
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/history/HistoryRecordRow.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/ToolPanesGallery.h"
#include "tests/app/kit/TrashGallery.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

const QChar ellipsis(0x2026);

// Takes the page and hands it back once its window is exposed and pending events are handled. It
// uses EXPECT because gtest's ASSERT macros work just in functions that return void.
std::unique_ptr<QWidget> shown(std::unique_ptr<QWidget> page) {
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QApplication::processEvents();
    QApplication::processEvents();
    return page;
}

// `inner` lies wholly inside `outer` (both shown), as drawn.
bool within(const QWidget& inner, const QWidget& outer) {
    // Maps the inner corner into the outer widget's coordinates, for which `outer` must be an
    // ancestor of `inner`. A widget at x 700 with width 80 reaches 779, so it is not within an
    // outer width of 760.
    const QRect placed(inner.mapTo(&outer, QPoint(0, 0)), inner.size());
    return outer.rect().contains(placed);
}


TEST(LongNames, HistoryShortensTheNameAndThePathsAndKeepsEveryRowsCount) {
    const auto page = shown(buildLongNameHistoryGallery());
    const auto rows = page->findChildren<HistoryRecordRow*>();
    ASSERT_EQ(rows.size(), 2);
    for (const HistoryRecordRow* row : rows) {
        SCOPED_TRACE(row->objectName().toStdString());
        const auto* moved = row->findChild<QWidget*>("history.record.moved");
        ASSERT_TRUE(moved->isVisible());
        // A width below the size hint would mean that the count was cut off to make room for the
        // name.
        EXPECT_GE(moved->width(), moved->sizeHint().width());
        EXPECT_TRUE(within(*moved, *page));
    }
    const auto* name = page->findChild<ElidingLabel*>("history.record.name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), longApplicationName());
    EXPECT_TRUE(name->shownText().endsWith(ellipsis));
    // The moved item's path keeps its start and its end, shortened in the middle.
    bool pathShortened = false;
    // The flag starts as false, so a page without such a path fails too. Labels that begin with
    // "Trash: " do not match the prefix and are skipped. The tooltip must still hold the full
    // path.
    for (const ElidingLabel* label : page->findChildren<ElidingLabel*>()) {
        if (!label->text().startsWith("/Users/me/Library/Application Support/")) continue;
        pathShortened = label->shownText().contains(ellipsis) && label->shownText().endsWith(".db") &&
                        label->toolTip().contains(label->text());
        EXPECT_TRUE(within(*label, *page));
    }
    EXPECT_TRUE(pathShortened);
}

TEST(LongNames, BulkPickRowsAndTheReviewBarEndTheNameInAnEllipsisBesideTheirControls) {
    {
        const auto page = shown(buildLongNameBulkPickGallery());
        const auto* scroll = page->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QString row = "bulk.row." + QString::fromStdString(longApplicationName()) + ".app";
        const auto* longRow = page->findChild<QWidget*>(row);
        ASSERT_NE(longRow, nullptr);
        for (const char* name : {"bulk.row.name", "bulk.row.identifier"}) {
            SCOPED_TRACE(name);
            const auto* label = longRow->findChild<ElidingLabel*>(name);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->shownText().endsWith(ellipsis));
            // Measured against the viewport and not the scrolled content, which may be wider than
            // what is seen. A label could fit its row and still run out of sight.
            EXPECT_TRUE(within(*label, *scroll->viewport()));
        }
    }
    {
        // The block gives this page its own lifetime, so the pick page is already destroyed when
        // this one is shown.
        const auto page = shown(buildLongNameBulkReviewGallery());
        const auto* name = page->findChild<ElidingLabel*>("bulk.appName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text().toStdString(), longApplicationName());
        EXPECT_TRUE(name->shownText().endsWith(ellipsis));
        const auto* bar = page->findChild<QWidget*>("bulk.bar");
        for (const char* control : {"bulk.removed", "bulk.skip", "bulk.end"}) {
            SCOPED_TRACE(control);
            const auto* widget = bar->findChild<QWidget*>(control);
            ASSERT_TRUE(widget->isVisible());
            EXPECT_TRUE(within(*widget, *bar));
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width());
            // Both x values are relative to the parent widget, so the comparison relies on name
            // and controls having the same parent. A name at x 40 with width 200 requires each
            // control to start at 240 or later.
            EXPECT_GE(widget->x(), name->x() + name->width());
        }
    }
}

}  // namespace
}  // namespace corvanta
