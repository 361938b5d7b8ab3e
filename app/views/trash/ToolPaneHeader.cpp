/*
 * Builds a pane's header as a parentless widget for the caller to place in a layout, with object
 * names made from the caller's prefix.
 */
#include "app/views/trash/ToolPaneHeader.h"

#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/design/TintedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {

QWidget* toolPaneHeader(const QString& objectPrefix, const QString& title, const QString& subtitle,
                        QWidget* trailing) {
    auto* header = new QWidget;
    header->setObjectName(objectPrefix + QStringLiteral(".header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLabel = plainLabel(title, textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel());
    titleLabel->setObjectName(objectPrefix + QStringLiteral(".title"));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = plainLabel(subtitle, textFont(TextStyle::body), SystemColors::secondaryLabel());
    subtitleLabel->setObjectName(objectPrefix + QStringLiteral(".subtitle"));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    // The stretch gives the texts the width that the trailing control leaves, and the subtitle
    // wraps within it.
    row->addLayout(texts, 1);
    // The layout makes the control a child of the header, which then deletes it. Top alignment
    // keeps it beside the title when the subtitle runs over several lines.
    if (trailing != nullptr) row->addWidget(trailing, 0, Qt::AlignTop);
    return header;
}

}  // namespace corvanta
