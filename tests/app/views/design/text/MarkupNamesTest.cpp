/*
 * Puts a name full of markup into widgets from several parts of the app and checks that their
 * tooltips show it letter for letter. Each case has a function that builds a widget and one that
 * fetches its tooltip. The loop builds, shows and settles the widget, then turns the tooltip into
 * the text a user would see and searches it for the name. The cases run in order on one shared
 * model and window bench.
 */
#include "app/dialogs/CardText.h"
#include "app/dialogs/DialogParts.h"
#include "app/dialogs/RemovalResultCard.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkPickRow.h"
#include "app/views/bulk/BulkReviewPhase.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/MetricChip.h"
#include "app/views/findings/FindingsTopBands.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/root/StatusBar.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace corvanta {
namespace {

// A name that Qt would render as red, large and bold, with an image, were it read as markup (no slash, so
// that it can be one path component).
const std::string hostile = "<font color=\"red\" size=\"6\">RED <b>evil<img src=\"x.png\">";

// What a tooltip shows: Qt's own rule for telling markup from plain text, then the document's text.
std::string shown(const QString& tip) {
    // Text that Qt would take as plain is shown as it stands. Otherwise the document swallows tags
    // that were not escaped: "<b>evil" comes back as "evil", and the search for the full name
    // fails.
    if (!Qt::mightBeRichText(tip)) return tip.toStdString();
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().toStdString();
}

template <typename Widget = QWidget>
Widget* child(const QWidget& root, const char* name) {
    auto* found = root.findChild<Widget*>(QString::fromLatin1(name));
    // An ASSERT cannot be used in a function that returns a value, so a missing child is reported
    // by name here and the null pointer is still returned.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(MarkupNames, EveryTooltipThatCarriesANameOrPathShowsItVerbatim) {
    MainWindowBench mw;
    AppIconLoader icons;
    // The name, the path and the identifier all carry the markup, so it does not matter which of
    // them a tooltip quotes.
    const InstalledApplication app = fixtureApplication(hostile, "/Applications/" + hostile + ".app",
                                                        "com.example." + hostile);
    struct Case {
        const char* place;
        // The tooltip function runs after the widget is shown, so it may rely on a finished
        // layout.
        std::function<std::unique_ptr<QWidget>()> build;
        std::function<QString(QWidget&)> tip;
    };
    const Case cases[] = {
        {"bulk pick row",
         [&] { return std::make_unique<BulkPickRow>(app, icons, false, [] {}); },
         [](QWidget& row) { return child(row, "bulk.row.tick")->toolTip(); }},
        {"bulk review Skip",
         [&] {
             // The order matters: discovery must offer the app before the load, and the executor
             // must finish that load before a review can be started from the app's URL.
             mw.bench.discovery->applications = {app};
             mw.model->loadApplications();
             mw.bench.executor->runUntilIdle();
             mw.model->startBulkReview({app.url});
             return std::make_unique<BulkReviewPhase>(*mw.model, *mw.bridge, icons);
         },
         [](QWidget& phase) { return child(phase, "bulk.skip")->toolTip(); }},
        {"status line",
         [&] {
             mw.model->showStatus("Analyzed " + hostile + ".");
             return std::make_unique<StatusBar>(*mw.model, *mw.bridge);
         },
         [](QWidget& bar) { return child(bar, "statusBar.message")->toolTip(); }},
        {"offer button",
         [] {
             auto holder = std::make_unique<QWidget>();
             // The new button is a plain pointer without an owner, and giving it the holder as
             // parent ties its lifetime to the returned widget.
             dialogButton({DialogAction::review, "Review", "Open " + hostile + " on the read-only review screen.",
                           DialogButtonStyle::primary},
                          "card.sentinel", [] {})
                 ->setParent(holder.get());
             return holder;
         },
         [](QWidget& holder) { return holder.findChild<CVButton*>()->toolTip(); }},
        {"removal card failed path",
         [] {
             RemovalCardContent content;
             content.failures = {{"1", hostile, "/Users/me/Library/" + hostile, "It could not be moved."}};
             return std::make_unique<RemovalResultCard>(content, RemovalResultCard::Actions{});
         },
         [](QWidget& card) {
             // The labels are not looked up by name, so the first one with a tooltip is taken. If
             // there is none, the empty string makes the case fail.
             for (auto* label : child(card, "card.removal.failures")->findChildren<QWidget*>()) {
                 if (!label->toolTip().isEmpty()) return label->toolTip();
             }
             return QString();
         }},
        {"signing chip",
         [] {
             auto bands = std::make_unique<FindingsTopBands>();
             TopBandsInput input;
             // Only the identifier is filled in, and its chip is expected as the second one in the
             // bands.
             input.identity.signingIdentifier = hostile;
             bands->show(input);
             return bands;
         },
         [](QWidget& bands) { return bands.findChildren<MetricChip*>().at(1)->toolTip(); }},
        {"Trash row",
         [&] {
             LeftoverRow row;
             row.name = hostile;
             row.path = mw.bench.trashFolder() + "/" + hostile;
             auto view = std::make_unique<LeftoversView>(*mw.model, *mw.bridge);
             // Queued work is run off before the rows are set, so that it cannot replace them
             // afterwards.
             mw.bench.executor->runUntilIdle();
             AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::scanned({{row}}));
             return view;
         },
         [](QWidget& view) {
             // Lets the list take in the new rows, so that visualRect has a place to report.
             QApplication::processEvents();
             auto& list = static_cast<LeftoversView&>(view).list();
             const QRect first = list.visualRect(list.model()->index(0, 0));
             const QPoint at(first.right() - 20, first.center().y());
             // This tooltip is not a widget property but is produced on request. The test sends
             // the event a resting pointer would cause, 20 pixels from the row's right end, and
             // reads what QToolTip then shows.
             QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
             QApplication::sendEvent(list.viewport(), &help);
             return QToolTip::text();
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.place);
        // The widget lives for one pass and goes before the bench and the icon loader that it
        // refers to.
        const auto widget = each.build();
        widget->resize(760, 520);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        QApplication::processEvents();
        const std::string tip = shown(each.tip(*widget));
        EXPECT_NE(tip.find(hostile), std::string::npos) << tip;
        // QToolTip is shared by the whole application, so the text is cleared before another case
        // runs.
        QToolTip::hideText();
    }
}

}  // namespace
}  // namespace corvanta
