/*
 * Builds a tool pane header with a control on the right and a row below, then checks its widget
 * tree and exact positions for two paddings. The dump fixes the names and order of the parts, and
 * the geometry checks follow from the padding and the header's own size.
 */
#include "app/views/design/surfaces/ToolPaneHeader.h"
#include "tests/app/kit/UiDump.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace corvanta {
namespace {

// Gives a part's rectangle in the header's coordinates, however deeply it is nested. The name must
// exist, as the result of the search is used directly.
QRect placeOf(const QWidget& header, const char* objectName) {
    const auto* widget = header.findChild<QWidget*>(objectName);
    return QRect(widget->mapTo(&header, QPoint(0, 0)), widget->size());
}

TEST(ToolPaneHeader, KeepsItsPaddingWithTheControlOnTheRightAndTheRowBelow) {
    for (const int padding : {20, 24}) {
        SCOPED_TRACE(padding);
        auto* trailing = new QPushButton(QStringLiteral("Clear"));
        trailing->setObjectName(QStringLiteral("pane.clear"));
        auto* below = new QHBoxLayout;
        auto* moreButton = new QPushButton(QStringLiteral("More"));
        moreButton->setObjectName(QStringLiteral("pane.more"));
        below->addWidget(moreButton);
        // The function hands back a plain pointer, and the test takes ownership of it here.
        const std::unique_ptr<QWidget> header(toolPaneHeader({.objectPrefix = QStringLiteral("pane"),
                                                              .title = QStringLiteral("Pane"),
                                                              .subtitle = QStringLiteral("What the pane holds."),
                                                              .padding = padding,
                                                              .trailing = trailing,
                                                              .below = below}));
        header->resize(600, header->sizeHint().height());
        header->show();

        EXPECT_EQ(uiDump(*header).toStdString(),
                  "QWidget #pane.header\n"
                  "  corvanta::TintedLabel #pane.title \"Pane\"\n"
                  "  corvanta::TintedLabel #pane.subtitle \"What the pane holds.\"\n"
                  "  QPushButton #pane.clear \"Clear\"\n"
                  "  QPushButton #pane.more \"More\"\n");
        const QRect clear = placeOf(*header, "pane.clear");
        const QRect more = placeOf(*header, "pane.more");
        EXPECT_EQ(placeOf(*header, "pane.title").topLeft(), QPoint(padding, padding));
        EXPECT_EQ(clear.top(), padding);
        // The right edge is inclusive: with padding 20 it is 600 - 1 - 20 = 579.
        EXPECT_EQ(clear.right(), header->width() - 1 - padding);
        // The row starts below the lower of subtitle and control. If that ends at row 100, 1 steps
        // past the inclusive edge and 6 is the gap, giving 107.
        EXPECT_EQ(more.top(), std::max(placeOf(*header, "pane.subtitle").bottom(), clear.bottom()) + 1 + 6);
        EXPECT_EQ(more.bottom(), header->height() - 1 - padding);
    }
}

}  // namespace
}  // namespace corvanta
