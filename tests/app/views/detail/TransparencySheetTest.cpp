/*
 * Checks the explanation sheet by itself and then inside a SheetLayer over a window. Done calls
 * the callback given to the sheet; here that dismisses the layer, which in turn informs the
 * presenter and is deleted later.
 */
#include "app/views/design/surfaces/SheetLayer.h"
#include "app/views/detail/TransparencySheet.h"
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(TransparencySheet, ShowsEverySectionInOrderUnderAFixedHeader) {
    // The section numbers run 2, 0, 1, so the result shows that the given order is kept and not
    // sorted. The 4,000 characters must scroll inside the fixed size.
    const TransparencyContent content{"How it decides",
                                      {{2, "First", "One."}, {0, "Second", std::string(4'000, 'x')}, {1, "Third", "3"}}};
    TransparencySheet sheet(content, {});
    EXPECT_EQ(sheet.size(), QSize(460, 520));
    QStringList titles;
    for (const QLabel* label : sheet.findChild<QScrollArea*>("transparency.sections")->widget()->findChildren<QLabel*>())
        titles << label->text().left(6);
    EXPECT_EQ(titles, (QStringList{"First", "One.", "Second", "xxxxxx", "Third", "3"}));
    EXPECT_TRUE(uiDump(sheet).contains("#transparency.done \"Done\" tooltip=\"Close this explanation.\""));
}

TEST(TransparencySheet, DoneClosesTheSheetLayerAndTellsThePresenter) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool showing = true;
    QPointer<SheetLayer> layer;
    // The callback captures the pointer by reference because the layer is created only afterwards,
    // from this very sheet.
    auto* sheet = new TransparencySheet(TransparencyContent::current(), [&layer] { layer->dismiss(); });
    layer = new SheetLayer(&window, sheet, [&showing] { showing = false; });
    EXPECT_EQ(layer->geometry(), window.rect());
    EXPECT_EQ(sheet->geometry().center().x(), window.rect().center().x());
    window.resize(1000, 800);
    EXPECT_EQ(layer->geometry(), window.rect());

    sheet->findChild<QAbstractButton*>("transparency.done")->click();
    EXPECT_FALSE(showing);
    // Deferred deletions are flushed explicitly, since the layer outlives the click until that
    // event is delivered.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(layer.isNull());
}

}  // namespace
}  // namespace corvanta
