/*
 * Builds the rows of one confirmation dialog and rebuilds them when the model reports a change
 * that alters its content. Unrelated changes leave the existing buttons and focus alone, because
 * refresh first compares the new content with what is on show. Buttons and scrim taps end in
 * perform, which hands the action to the binding; the dialog has no closing code of its own.
 */
#include "app/dialogs/ConfirmationDialog.h"

#include "app/dialogs/ConfirmationBinding.h"
#include "app/dialogs/DialogParts.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/surfaces/ModalKeyboard.h"
#include "app/views/design/text/TextStyles.h"
#include "platform/foundation/FileURL.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QWidget* largeRemovalWarning(const std::string& text) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dialog.delete.warning"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(6);
    const QFont font = textFont(TextStyle::callout, QFont::DemiBold);
    auto* mark = new SymbolLabel("exclamationmark.triangle.fill", font);
    mark->setTint(CV::warnWord());
    row->addWidget(mark, 0, Qt::AlignTop);
    // The text takes the remaining width and may wrap, while the symbol stays level with its top.
    row->addWidget(wrappingLabel(text, font, CV::warnWord(), Qt::AlignHCenter), 1);
    return box;
}

// The names the message of the dialog of `kind` holds, as the model has them.
std::vector<std::string> embeddedNames(ConfirmationKind kind, const AppModel& model) {
    switch (kind) {
        case ConfirmationKind::reset:
            if (model.snapshot()) return {model.snapshot()->identity.name};
            break;
        case ConfirmationKind::neutralize:
            if (const auto& finding = model.pendingNeutralizeFinding()) {
                // A finding without a display name is called by its file name without the
                // extension, so "agent.plist" would give "agent".
                return {finding->displayName.value_or(paths::deletingPathExtension(finding->url.lastPathComponent()))};
            }
            break;
        case ConfirmationKind::homebrew:
            if (const auto& offer = model.homebrewReconcileOffer()) return {offer->appName, offer->caskToken};
            break;
        default: break;
    }
    // Reached by the kinds not listed above, and also when the snapshot, finding or offer is
    // absent.
    return {};
}

}  // namespace

ConfirmationDialog::ConfirmationDialog(ConfirmationKind kind, AppModel& model, ModelChangeBridge& bridge,
                                       DialogFlows flows, QWidget* parent)
    : CenteredDialogChrome([this] { perform(DialogAction::cancel); }, parent),
      kind_(kind),
      model_(model),
      flows_(std::move(flows)) {
    ModalKeyboard::keepReturnForDefaultButton(*this);
    refresh();
    // Naming this dialog as the receiver ends the connection when the dialog is destroyed, so no
    // later change reaches a dead object.
    connect(&bridge, &ModelChangeBridge::changed, this, &ConfirmationDialog::refresh);
}

void ConfirmationDialog::perform(DialogAction action) { performConfirmationAction(kind_, action, model_, flows_); }

void ConfirmationDialog::refresh() {
    auto content = confirmationContent(kind_, model_, flows_);
    // shown_ is empty before the first call and so never equals the content, which makes the
    // constructor's call build the rows.
    if (shown_ == content) return;
    const std::string prefix = "dialog." + content.key;
    setObjectName(qs(prefix));
    // New buttons replace the focused one; the focus goes to the new default button.
    const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    clearContent();
    // The local variable hides the method of the same name, hence the explicit this.
    QVBoxLayout& rows = this->content();
    auto* title = dialogTitle(content.title);
    title->setObjectName(qs(prefix + ".title"));
    rows.addWidget(title);
    auto* message = dialogMessage(content.message, embeddedNames(kind_, model_));
    message->setObjectName(qs(prefix + ".message"));
    rows.addWidget(message);
    if (content.advisory) rows.addWidget(advisoryBanner(*content.advisory));
    if (content.setupError) rows.addWidget(setupErrorBanner(*content.setupError));
    if (content.warning) rows.addWidget(largeRemovalWarning(*content.warning));
    rows.addWidget(buttonRow(content.buttons, prefix, [this](DialogAction action) { perform(action); }));
    // Moved only now, because the rows above still read from it.
    shown_ = std::move(content);
    // The chrome passes the focus on to its Return button, or to the Escape button if there is
    // none.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

}  // namespace corvanta
