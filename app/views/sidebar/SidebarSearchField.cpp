#include "app/views/sidebar/SidebarSearchField.h"

#include "app/views/design/CVColors.h"
#include "app/views/design/SymbolButton.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/sidebar/SidebarItem.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

SidebarSearchField::SidebarSearchField(std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit), clear_(new SymbolButton("xmark.circle.fill", systemFont(12),
                                                                       SystemColors::secondaryLabel())) {
    setObjectName(QStringLiteral("sidebar.searchBox"));
    auto* row = new QHBoxLayout(this);
    // Inner padding 8/5 inside a box that stands 10 from the sides, 10 from the top and 6 from the bottom.
    row->setContentsMargins(10 + 8, 10 + 5, 10 + 8, 6 + 5);
    row->setSpacing(6);
    auto* glass = new SymbolLabel("magnifyingglass", systemFont(12));
    glass->setTint(SystemColors::secondaryLabel());
    row->addWidget(glass);

    field_->setObjectName(QStringLiteral("sidebar.search"));
    field_->setFrame(false);
    field_->setFont(systemFont(13));
    field_->setPlaceholderText(QString::fromUtf8(SidebarText::searchPlaceholder));
    field_->setAccessibleName(QString::fromUtf8(SidebarText::searchAccessibleName));
    field_->setFixedHeight(16);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    row->addWidget(field_, 1);

    clear_->setObjectName(QStringLiteral("sidebar.search.clear"));
    clear_->setToolTip(QString::fromUtf8(SidebarText::clearSearchHelp));
    clear_->setCursor(Qt::ArrowCursor);
    clear_->hide();
    row->addWidget(clear_);

    // textChanged, not textEdited: a value set through accessibility must count like typing.
    connect(field_, &QLineEdit::textChanged, this, [this, onEdited = std::move(onEdited)](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        onEdited(text);
    });
    connect(clear_, &QAbstractButton::clicked, field_, &QLineEdit::clear);
}

void SidebarSearchField::setText(const QString& text) {
    if (field_->text() != text) field_->setText(text);
}

void SidebarSearchField::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(10.5, 10.5, -10.5, -6.5), 7, 7);
    painter.fillPath(box, CV::surfaceRaised().resolved(appearance));
    painter.strokePath(box, QPen(CV::hairline().resolved(appearance), 1));
}

}  // namespace corvanta
