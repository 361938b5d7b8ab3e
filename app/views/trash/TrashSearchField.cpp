#include "app/views/trash/TrashSearchField.h"

#include "app/views/design/SymbolButton.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/trash/LeftoversText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

TrashSearchField::TrashSearchField(std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit),
      clear_(new SymbolButton("xmark.circle.fill", textFont(TextStyle::caption), SystemColors::secondaryLabel())) {
    setObjectName(QStringLiteral("trash.searchBox"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto* glass = new SymbolLabel("magnifyingglass", textFont(TextStyle::caption));
    glass->setTint(SystemColors::secondaryLabel());
    row->addWidget(glass);

    field_->setObjectName(QStringLiteral("trash.search"));
    field_->setFrame(false);
    field_->setFont(textFont(TextStyle::caption));
    field_->setPlaceholderText(QString::fromUtf8(LeftoversText::searchPlaceholder));
    field_->setAccessibleName(QString::fromUtf8(LeftoversText::searchAccessibleName));
    field_->setFixedSize(120, 14);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    row->addWidget(field_);

    clear_->setObjectName(QStringLiteral("trash.search.clear"));
    clear_->setToolTip(QString::fromUtf8(LeftoversText::clearSearchHelp));
    clear_->setAccessibleName(QString::fromUtf8(LeftoversText::clearSearchHelp));
    clear_->hide();
    row->addWidget(clear_);

    connect(field_, &QLineEdit::textChanged, this, [this, onEdited = std::move(onEdited)](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        onEdited(text);
    });
    connect(clear_, &QAbstractButton::clicked, field_, &QLineEdit::clear);
}

void TrashSearchField::paintEvent(QPaintEvent*) {
    const QColor secondary = SystemColors::secondaryLabel().resolved(appearanceFor(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, withOpacity(secondary, 0.1));
    painter.strokePath(capsule, QPen(withOpacity(secondary, 0.2), 1));
}

}  // namespace corvanta
