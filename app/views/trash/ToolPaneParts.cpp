/*
 * Builds the plain pieces of a tool pane: a header, a divider line, a centred message and a
 * centred busy indicator. The builder functions return new widgets without a parent, so the caller
 * takes them over, normally by adding them to a layout. They keep no pointer to what they built;
 * the object names are the way to find it later.
 */
#include "app/views/trash/ToolPaneParts.h"

#include "app/views/design/CVColors.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/root/BusyIndicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

QWidget* toolPaneHeader(const QString& objectPrefix, const QString& title, const QString& subtitle,
                        QWidget* trailing) {
    auto* header = new QWidget;
    // A prefix of "trash" gives "trash.header", "trash.title" and "trash.subtitle".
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
    row->addLayout(texts, 1);
    // Adding the control to the layout hands its ownership to the header; null leaves the full
    // width to the texts.
    if (trailing != nullptr) row->addWidget(trailing, 0, Qt::AlignTop);
    return header;
}

HairlineDivider::HairlineDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void HairlineDivider::paintEvent(QPaintEvent*) {
    // The colour is resolved at each paint, so the line follows a change of palette at the next
    // repaint.
    QPainter(this).fillRect(rect(), CV::hairline().resolved(appearanceFor(palette())));
}

QWidget* contentUnavailable(const QString& objectName, const QString& title, const std::string& symbol,
                            const QString& description) {
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the message in
    // the middle.
    column->addStretch(1);
    auto* glyph = new SymbolLabel(symbol, systemFont(36));
    glyph->setTint(SystemColors::secondaryLabel());
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(title, textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel()), 0,
                      Qt::AlignHCenter);
    auto* text = plainLabel(description, textFont(TextStyle::body), SystemColors::secondaryLabel());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    // Together with word wrap, this breaks a long description into lines of at most 420 instead of
    // one across a wide pane.
    text->setMaximumWidth(420);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* labelledProgress(const QString& objectName, const QString& label) {
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new BusyIndicator, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(label, textFont(TextStyle::body), SystemColors::secondaryLabel()), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

}  // namespace corvanta
