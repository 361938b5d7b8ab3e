#include "app/views/design/surfaces/SearchField.h"

#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"

#include <QEvent>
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
    field_->setAutoFillBackground(false);
    keepFieldClear();
    field_->installEventFilter(this);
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

// Only the background is the field's own: text and placeholder colours follow the appearance (a style sheet
// would freeze them at the colours it was polished with). When a platform theme sets its style anew (qt6ct
// does at every change), Qt makes every role of a widget's own palette explicit, which would freeze the
// field at that moment's colours: the field goes back to owning its background alone.
void SearchField::keepFieldClear() {
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    const QPalette& current = field_->palette();
    if (current.resolveMask() == clear.resolveMask() && current.color(QPalette::Base) == Qt::transparent) return;
    field_->setPalette(clear);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::PaletteChange) keepFieldClear();
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvanta
