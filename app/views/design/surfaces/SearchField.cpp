#include "app/views/design/surfaces/SearchField.h"

#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace corvanta {

SearchField::SearchField(const QFont& symbolFont, const QFont& textFont,
                         std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), field_(new QLineEdit),
      clear_(new SymbolButton("xmark.circle.fill", symbolFont, SystemColors::secondaryLabel())) {
    auto* glass = new SymbolLabel("magnifyingglass", symbolFont);
    glass->setTint(SystemColors::secondaryLabel());
    row_->addWidget(glass);

    field_->setFrame(false);
    field_->setFont(textFont);
    // Only the background is the field's own: text and placeholder colours follow the appearance. A style
    // sheet would freeze them at the colours it was polished with.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->setAutoFillBackground(false);
    row_->addWidget(field_);

    clear_->hide();
    row_->addWidget(clear_);

    // textChanged, not textEdited: a value set through accessibility must count like typing.
    connect(field_, &QLineEdit::textChanged, this, [this, onEdited = std::move(onEdited)](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        onEdited(text);
    });
    connect(clear_, &QAbstractButton::clicked, field_, &QLineEdit::clear);
}

}  // namespace corvanta
