#include "app/dialogs/CenteredDialogChrome.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/dialogs/NoticeOverlay.h"
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootView.h"
#include "app/views/sidebar/SidebarSearchField.h"
#include "app/views/sidebar/SidebarView.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/DoubleClickInterval.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvanta {
namespace {

using Section = AppModel::Section;

std::unique_ptr<RootView> showActive(MainWindowBench& mw, RootView::Flows flows = {}) {
    auto view = mw.showRootView(std::move(flows));
    QApplication::setActiveWindow(view.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    return view;
}

// The model's work, the views' changes and the keyboard's move two turns after them.
void settle(MainWindowBench& mw) {
    mw.settle();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

QString describe(const QWidget* widget) {
    if (widget == nullptr) return QStringLiteral("nothing");
    return QStringLiteral("%1 #%2").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// The keyboard is on a control the user can see and use, in the layer on top, or in `content` when
// no layer is open.
void expectVisibleHome(RootView& view, const QWidget& content) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "no control has the keyboard";
    EXPECT_TRUE(focused->isVisible()) << describe(focused).toStdString();
    EXPECT_TRUE(focused->isEnabled()) << describe(focused).toStdString();
    QWidget* top = view.overlays().topLayer();
    const QWidget& home = top != nullptr ? *top : content;
    EXPECT_TRUE(home.isAncestorOf(focused))
        << describe(focused).toStdString() << " is outside " << describe(&home).toStdString();
}

QWidget* focusedAncestorNamed(const QString& name) {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (widget->objectName() == name) return widget;
    }
    return nullptr;
}

// A row removed, a view replaced, a card rebuilt and a card closed under the keyboard: each time the
// keyboard lands on a control that is there, in the layer the user is in; Return and Enter press the
// focused button of a card and of a sheet.
TEST(RootKeyboardHomeTest, TheKeyboardFollowsWhatReplacesTheFocusedControl) {
    MainWindowBench mw;
    auto view = showActive(mw);
    mw.model->selectSection(Section::bulk);
    settle(mw);

    // Uninstalled elsewhere while its row in the bulk list has the keyboard: the next row takes it.
    const auto ticks = view->detail()->findChildren<QAbstractButton*>("bulk.row.tick");
    ASSERT_GE(ticks.size(), 4);
    ticks[2]->setFocus(Qt::TabFocusReason);
    const std::string gone = ticks[2]->parentWidget()->objectName().toStdString();
    const QString following = ticks[3]->parentWidget()->objectName();
    std::erase_if(mw.bench.discovery->applications,
                  [&](const InstalledApplication& app) { return "bulk.row." + app.url.lastPathComponent() == gone; });
    mw.model->loadApplications();
    settle(mw);
    expectVisibleHome(*view, *view->detail());
    EXPECT_NE(focusedAncestorNamed(following), nullptr) << describe(QApplication::focusWidget()).toStdString();

    // "Review N Apps" gives way to the review.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle(mw);
    auto* review = view->detail()->findChild<QAbstractButton*>("bulk.review");
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->isEnabled());
    review->setFocus(Qt::TabFocusReason);
    QTest::keyClick(review, Qt::Key_Space);
    // While its first application is analysed the review's controls are disabled, and the keyboard
    // waits for them.
    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
    ASSERT_TRUE(mw.model->bulkQueue().has_value());
    auto* skip = view->detail()->findChild<QWidget*>("bulk.skip");
    ASSERT_NE(skip, nullptr);
    ASSERT_FALSE(skip->isEnabled());
    settle(mw);
    expectVisibleHome(*view, *view->detail());
    // Where a reader starts the review: its first control, not the first one built.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "bulk.skip");

    // A result card whose text changes is built again: its Dismiss keeps the keyboard.
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(1, 2));
    settle(mw);
    ASSERT_NE(view->overlays().topLayer(), nullptr);
    expectVisibleHome(*view, *view->detail());
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "card.removal.dismiss");
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(3, 0));
    settle(mw);
    expectVisibleHome(*view, *view->detail());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "card.removal.dismiss");

    // Return presses the focused Dismiss; the keyboard goes back to the review.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(mw.model->removalOutcome(), std::nullopt);
    settle(mw);
    EXPECT_EQ(view->overlays().topLayer(), nullptr);
    expectVisibleHome(*view, *view->detail());

    // Enter presses the focused Done of "How it decides".
    mw.model->showSafetyInfo();
    settle(mw);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "transparency.done");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_FALSE(mw.model->showingSafetyInfo());
    settle(mw);
    expectVisibleHome(*view, *view->detail());
}

// The removed application's review gives way to a pane without controls: once its card is closed,
// the keyboard waits where the user picks what comes next, not on nothing.
TEST(RootKeyboardHomeTest, AClosedCardOverAPaneWithoutControlsLeavesTheKeyboardInTheSearchField) {
    MainWindowBench mw;
    auto view = showActive(mw);
    mw.model->selectApplication(std::nullopt);
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(3, 0));
    settle(mw);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "card.removal.dismiss");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(mw);
    ASSERT_EQ(view->detail()->objectName(), "root.emptyState");
    EXPECT_EQ(QApplication::focusWidget(), view->sidebar().searchField().field());
}

void postMouse(QWidget& widget, std::initializer_list<QEvent::Type> types) {
    const QPointF at = QRectF(widget.rect()).center();
    for (const QEvent::Type type : types) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QApplication::postEvent(&widget,
                                new QMouseEvent(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
    }
}

// Delete on a locked Trash item, double-clicked: the first click confirms, the result card appears
// with Force Empty where the pointer is, and the second click does nothing to it. Once the interval
// has passed, the card takes clicks again.
TEST(RootKeyboardHomeTest, TheSecondClickOfADoubleClickDoesNotActOnTheCardItRaised) {
    MainWindowBench mw;
    DialogFlows flows = modelDialogFlows(*mw.model);
    const LeftoverRow locked{.name = "Locked.txt", .path = "/t/Locked.txt"};
    flows.confirmDelete = [&mw, locked] {
        // What the deletion reports for an item whose lock kept it.
        mw.model->dismissDeleteConfirmation();
        DeleteReport report{.outcomes = {ItemOutcome::blocked(locked.path.str(), BlockerKind::userLocked())}};
        AppModelTestAccess::pendingForceEmptyRows(*mw.model) = {locked};
        AppModelTestAccess::set(mw.model->deleteResult, DeleteResult{report, 1});
    };
    RootView::Flows viewFlows;
    viewFlows.dialogs = flows;
    auto view = showActive(mw, std::move(viewFlows));
    DoubleClickInterval interval(60'000);
    AppModelTestAccess::set(mw.model->deletePreview, AppTrashMutator::DeletePreview{1, 10, false, ""});
    AppModelTestAccess::openDelete(*mw.model, {locked});
    settle(mw);
    auto* remove = view->findChild<QAbstractButton*>("dialog.delete.confirm");
    ASSERT_NE(remove, nullptr);

    postMouse(*remove, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    settle(mw);
    auto* overlay = qobject_cast<NoticeOverlay*>(view->overlays().layer(noticeLayer));
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->shownNotice(), CVNotice::deleteResult);
    auto* forceEmpty = overlay->findChild<QAbstractButton*>("card.delete.forceEmpty");
    ASSERT_NE(forceEmpty, nullptr);
    postMouse(*forceEmpty, {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    settle(mw);
    ASSERT_FALSE(mw.model->pendingForceEmptyConfirmation());
    ASSERT_EQ(view->overlays().layer(noticeLayer), overlay);
    EXPECT_EQ(overlay->shownNotice(), CVNotice::deleteResult);

    interval.set(0);
    EXPECT_FALSE(overlay->card()->ignoresClicks());
    postMouse(*forceEmpty, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
    settle(mw);
    EXPECT_TRUE(mw.model->pendingForceEmptyConfirmation());
}

}  // namespace
}  // namespace corvanta
