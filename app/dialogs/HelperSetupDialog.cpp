/*
 * Shows the steps of the password-free setup and keeps them current while the user works through
 * them. `refresh` derives the content from the model and rebuilds the rows when it differs from
 * what is shown. The bridge's change signal triggers it, whereas the timer only asks the model to
 * look at the helper again. Clicks go the other way, through `performStep` or `close`, and neither
 * of these touches the widgets itself.
 */
#include "app/dialogs/HelperSetupDialog.h"

#include "app/dialogs/DialogParts.h"
#include "app/dialogs/StepMark.h"
#include "app/model/AppModel.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr const char* prefix = "dialog.helperSetup";

QWidget* statusRow(const HelperSetupContent& content) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dialog.helperSetup.status"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* lock = new SymbolLabel(content.lockSymbol, textFont(TextStyle::callout));
    lock->setTint(SystemColors::secondaryLabel());
    row->addWidget(lock, 0, Qt::AlignTop);
    row->addWidget(wrappingLabel(content.status, textFont(TextStyle::callout), SystemColors::secondaryLabel()), 1);
    return box;
}

}  // namespace

// The model is kept by reference and must outlive the dialog, while the flows are held by value.
// The close callback handed to the base uses `model_`, so it must not run before the members are
// initialised.
HelperSetupDialog::HelperSetupDialog(AppModel& model, ModelChangeBridge& bridge, QTimer* tick, DialogFlows flows,
                                     QWidget* parent)
    : CenteredDialogChrome([this] { close(); }, parent), model_(model), flows_(std::move(flows)) {
    setObjectName(QString::fromUtf8(prefix));
    // Fills the dialog at once, without waiting for a first change signal.
    refresh();
    connect(&bridge, &ModelChangeBridge::changed, this, &HelperSetupDialog::refresh);
    // Without a timer the dialog still follows the bridge, but does not ask for the readiness by
    // itself.
    if (tick != nullptr) connect(tick, &QTimer::timeout, this, [this] { model_.refreshHelperReadiness(); });
}

void HelperSetupDialog::close() {
    model_.closeHelperSetupInfo();
}

void HelperSetupDialog::performStep(PasswordFreeStep step) {
    switch (step) {
        case PasswordFreeStep::install: model_.installPrivilegedHelper(); return;
        case PasswordFreeStep::switchOn: model_.switchOnPrivilegedHelper(); return;
        case PasswordFreeStep::repair: model_.repairHelper(); return;
        // The one step that goes through the flows instead of the model; with an empty entry the
        // click does nothing.
        case PasswordFreeStep::fullDiskAccess: run(flows_.openFullDiskAccessSettings); return;
        case PasswordFreeStep::reopen: model_.quitAndReopen(); return;
    }
}

void HelperSetupDialog::refresh() {
    auto content = HelperSetupText::content(model_.passwordFreeSetup(model_.helperReadiness()), model_.helperSetupError());
    // `shown_` is empty at first, so the first call always builds. Later calls with equal content
    // stop here, which keeps the existing widgets in place when a change does not affect this
    // dialog.
    if (shown_ == content) return;
    clearContent();
    // `this->` is needed because the local `content` hides the inherited function.
    QVBoxLayout& rows = this->content();
    auto* title = dialogTitle(HelperSetupText::title);
    title->setObjectName(QStringLiteral("dialog.helperSetup.title"));
    rows.addWidget(title);
    rows.addWidget(statusRow(content));
    // There are no steps when the helper is unavailable, and then the list widget is left out
    // altogether.
    if (!content.steps.empty()) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("dialog.helperSetup.steps"));
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        for (const SetupStepRow& step : content.steps) {
            auto* row = new QWidget;
            row->setObjectName(qs(std::string(prefix) + ".step" + std::to_string(step.number)));
            row->setAccessibleName(qs(step.accessibleLabel));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            auto* mark = new StepMark(step.number, step.done, markColor(step.markTint), textFont(TextStyle::title3));
            mark->setToolTip(qs(step.markTooltip));
            line->addWidget(mark, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            // Done and current steps have a full-strength title; a step still ahead is dimmed.
            texts->addWidget(plainLabel(qs(step.title), textFont(TextStyle::callout, QFont::DemiBold),
                                        step.done || step.current ? SystemColors::primaryLabel()
                                                                  : SystemColors::secondaryLabel()));
            if (step.instructions) {
                texts->addWidget(
                    wrappingLabel(*step.instructions, textFont(TextStyle::caption), SystemColors::secondaryLabel()));
            }
            if (step.button) {
                texts->addSpacing(2);
                // The step is captured by value because `step` refers into the local content,
                // which is gone by the time of a click.
                texts->addWidget(
                    dialogButton(*step.button, prefix, [this, which = step.step] { performStep(which); }), 0,
                    Qt::AlignLeft);
            }
            line->addLayout(texts, 1);
            column->addWidget(row);
        }
        rows.addWidget(list);
    }
    if (content.setupError) rows.addWidget(setupErrorBanner(*content.setupError));
    rows.addWidget(buttonRow({content.done}, prefix, [this](DialogAction) { close(); }));
    // Has to come last, since the move empties the content that the rows above are built from.
    shown_ = std::move(content);
}

}  // namespace corvanta
