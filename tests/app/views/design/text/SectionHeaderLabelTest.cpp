/*
 * Checks a section header's contents and its tooltip. The contents are compared as a text dump of
 * the widget tree, for a title alone, with trailing text and with help. The tooltip is tested by
 * sending real help events to a shown row at several positions, since the answer depends on which
 * child lies under the pointer and on how Qt passes the event upwards.
 */
#include "app/views/design/text/SectionHeaderLabel.h"
#include "tests/app/kit/UiDump.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(SectionHeaderLabel, ShowsTheTitleInUpperCaseAndOnlyWhatIsGiven) {
    struct Case {
        std::optional<QString> trailing;
        std::optional<QString> help;
        const char* dump;
    };
    for (const auto& [trailing, help, dump] : {
             Case{std::nullopt, std::nullopt,
                  "corvanta::SectionHeaderLabel\n"
                  "  corvanta::TintedLabel \"CACHES\"\n"},
             Case{QStringLiteral("3 items"), std::nullopt,
                  "corvanta::SectionHeaderLabel\n"
                  "  corvanta::TintedLabel \"CACHES\"\n"
                  "  corvanta::TintedLabel \"3 items\"\n"},
             Case{std::nullopt, QStringLiteral("Files the app can rebuild."),
                  "corvanta::SectionHeaderLabel tooltip=\"Files the app can rebuild.\"\n"
                  "  corvanta::TintedLabel \"CACHES\"\n"
                  "  corvanta::SymbolLabel symbol=questionmark.circle\n"},
         }) {
        // An argument left out must add no child at all, not an empty label. In the help case the
        // dump also shows the tooltip on the row itself and not on the symbol.
        const SectionHeaderLabel header("Caches", trailing, help);
        EXPECT_EQ(uiDump(header).toStdString(), dump);
    }
}

// Asks for the tooltip where the pointer rests, as the platform does: at the deepest widget there.
QString tooltipAt(QWidget& row, QPoint point) {
    // childAt gives null over a gap between the children, and there the row itself receives the
    // event.
    QWidget* target = row.childAt(point) ? row.childAt(point) : &row;
    const QPoint local = target->mapFrom(&row, point);
    QHelpEvent event(QEvent::ToolTip, local, row.mapToGlobal(point));
    // QApplication passes a tooltip event that a child ignores on to its parent, so text set on
    // the row can answer for its labels too.
    QApplication::sendEvent(target, &event);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

TEST(SectionHeaderLabel, HelpShowsAnywhereOnTheRow) {
    const QString help = QStringLiteral("Files the app can rebuild.");
    SectionHeaderLabel header("Caches", QStringLiteral("3 items"), help);
    header.resize(400, header.sizeHint().height());
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    const int middle = header.height() / 2;
    // On the row of 400 pixels the last probe is at 397.
    for (const int x : {2, header.sizeHint().width() / 2, 200, header.width() - 3}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(tooltipAt(header, QPoint(x, middle)), help);
    }

    SectionHeaderLabel plain("Caches", QStringLiteral("3 items"), std::nullopt);
    plain.resize(400, plain.sizeHint().height());
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    // Without help the same probes must find nothing, which ties the text found above to the help
    // argument.
    for (const int x : {2, 200, plain.width() - 3}) EXPECT_TRUE(tooltipAt(plain, QPoint(x, middle)).isEmpty());
}

}  // namespace
}  // namespace corvanta
