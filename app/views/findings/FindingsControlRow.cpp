/*
 * Lays out the selection buttons, the summary and the trash button in one row, and passes clicks
 * on to the supplied actions. The constructor builds every widget once, with empty summary labels;
 * show() then sets visibility, enabling, tooltips and texts from a computed state. The row decides
 * nothing about the selection itself, so after a click it looks the same until show() is called
 * again.
 */
#include "app/views/findings/FindingsControlRow.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

void apply(CVButton& button, const ControlState& state) {
    button.setVisible(state.shown);
    button.setEnabled(state.enabled);
    button.setToolTip(qs(state.tooltip));
}

}  // namespace

// The horizontal layout has to be installed before the first addButton call, which appends to
// layout(). Widgets are created without a parent and are owned by this row once its layout takes
// them in.
FindingsControlRow::FindingsControlRow(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("findings.controls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(8);
    selectSafe_ = addButton("findings.selectSafe", {FindingsControlText::selectSafe, "", false}, actions_.selectSafe);
    selectLikelySafe_ = addButton("findings.selectLikelySafe", {FindingsControlText::selectLikelySafe, "", false},
                                  actions_.selectLikelySafe);
    selectAll_ = addButton("findings.selectAll", {FindingsControlText::selectAll, "", false}, actions_.selectAll);
    clear_ = addButton("findings.clear", {FindingsControlText::clear, "", false}, actions_.clear);
    // The label ends in a non-ASCII ellipsis, hence the explicit UTF-8 decoding.
    reset_ = addButton("findings.reset", {QString::fromUtf8(FindingsControlText::reset), "arrow.counterclockwise", false},
                       actions_.reset);
    // The stretch takes up the spare width, keeping the buttons on the left and the summary and
    // trash button on the right.
    row->addStretch(1);

    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("findings.summary"));
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    count_ = plainLabel({}, textFont(TextStyle::callout), SystemColors::secondaryLabel());
    count_->setObjectName(QStringLiteral("findings.selectionCount"));
    lines->addWidget(count_, 0, Qt::AlignRight);
    sizeLine_ = plainLabel({}, textFont(TextStyle::caption), SystemColors::tertiaryLabel());
    sizeLine_->setObjectName(QStringLiteral("findings.sizeLine"));
    sizeLine_->setToolTip(FindingsControlText::sizeLineHelp);
    lines->addWidget(sizeLine_, 0, Qt::AlignRight);
    row->addWidget(summary);

    // Made outside addButton because it uses the trash style. Its handler reads actions_ at click
    // time, whereas addButton's handlers hold their own copy of the action.
    moveToTrash_ = new CVButton({FindingsControlText::moveToTrashAccessibleName, "trash.fill", true},
                                CVTrashButtonStyle());
    moveToTrash_->setObjectName(QStringLiteral("findings.moveToTrash"));
    connect(moveToTrash_, &QAbstractButton::clicked, this, [this] {
        if (actions_.moveToTrash) actions_.moveToTrash();
    });
    row->addWidget(moveToTrash_);
}

// The handler captures the action by value, so later changes to actions_ would not reach these
// buttons. An empty action makes the click do nothing instead of throwing std::bad_function_call.
CVButton* FindingsControlRow::addButton(const char* objectName, ButtonLabel label, const std::function<void()>& action) {
    auto* button = new CVButton(std::move(label), CVPrimaryButtonStyle());
    button->setObjectName(QString::fromLatin1(objectName));
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action) action();
    });
    layout()->addWidget(button);
    return button;
}

// This name hides QWidget::show() for callers holding a FindingsControlRow; use setVisible(true)
// to make the row itself visible. Each call overwrites the whole state, so nothing carries over
// from the previous one.
void FindingsControlRow::show(const FindingsControls& controls, const std::optional<std::string>& sizeLine) {
    apply(*selectSafe_, controls.selectSafe);
    apply(*selectLikelySafe_, controls.selectLikelySafe);
    apply(*selectAll_, controls.selectAll);
    apply(*clear_, controls.clear);
    apply(*reset_, controls.reset);
    apply(*moveToTrash_, controls.moveToTrash);
    count_->setText(qs(controls.selectionCount));
    // Without a size line the label is both hidden and emptied, so no earlier total lingers in it.
    sizeLine_->setVisible(sizeLine.has_value());
    sizeLine_->setText(sizeLine ? qs(*sizeLine) : QString());
}

}  // namespace corvanta
