/*
 * Builds two centred placeholder panes, each as one vertical column whose equal stretches above
 * and below take up the spare height. The constructors build the whole content once, and the
 * widgets made there without a parent are adopted by the pane as its layout takes them in. Only
 * the progress label is kept in a member, because its text is the one thing that can change
 * afterwards.
 */
#include "app/views/design/surfaces/PaneStates.h"

#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/surfaces/BusyIndicator.h"

#include <QVBoxLayout>

namespace corvanta {
namespace {

// The fixed width of the description and the width its wrapped height is measured for; the two
// have to agree, or lines would be cut off.
constexpr int descriptionWidth = 420;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

PaneEmptyState::PaneEmptyState(const std::string& title, const std::string& symbol, const std::string& description,
                               QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    auto* mark = new SymbolLabel(symbol, systemFont(36));
    mark->setTint(SystemColors::secondaryLabel());
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(qs(title), textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel()),
                      0, Qt::AlignHCenter);
    auto* text = plainLabel(qs(description), textFont(TextStyle::body), SystemColors::secondaryLabel());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    // A centred item gets no height-for-width from its layout, so the wrapped height is fixed here.
    text->setFixedWidth(descriptionWidth);
    // Measured last, because the height depends on the text, font and word wrap set above.
    text->setMinimumHeight(text->heightForWidth(descriptionWidth));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

PaneProgress::PaneProgress(const std::string& label, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new BusyIndicator, 0, Qt::AlignHCenter);
    label_ = plainLabel(qs(label), textFont(TextStyle::body), SystemColors::secondaryLabel());
    column->addWidget(label_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Changes the text in place, so the busy indicator above it is left undisturbed.
void PaneProgress::setLabel(const std::string& label) { label_->setText(qs(label)); }

}  // namespace corvanta
