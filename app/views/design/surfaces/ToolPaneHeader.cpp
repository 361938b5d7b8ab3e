/*
 * Assembles a tool pane's header from nested layouts: texts and trailing control share a row, and
 * the optional extra layout goes beneath it.
 */
#include "app/views/design/surfaces/ToolPaneHeader.h"

#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {

QWidget* toolPaneHeader(const ToolPaneHeader& parts) {
    // Returned without a parent, so the caller has to place it in a layout or give it one.
    auto* header = new QWidget;
    header->setObjectName(parts.objectPrefix + QStringLiteral(".header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(parts.padding, parts.padding, parts.padding, parts.padding);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = plainLabel(parts.title, textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel());
    title->setObjectName(parts.objectPrefix + QStringLiteral(".title"));
    texts->addWidget(title);
    auto* subtitle = plainLabel(parts.subtitle, textFont(TextStyle::body), SystemColors::secondaryLabel());
    subtitle->setObjectName(parts.objectPrefix + QStringLiteral(".subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // The stretch gives the texts all the width left over, which pushes the trailing control to
    // the right edge.
    row->addLayout(texts, 1);
    if (parts.trailing != nullptr) row->addWidget(parts.trailing, 0, Qt::AlignTop);
    column->addLayout(row);
    // Both optional parts may be null and then leave no gap behind.
    if (parts.below != nullptr) column->addLayout(parts.below);
    return header;
}

}  // namespace corvanta
