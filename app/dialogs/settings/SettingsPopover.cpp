/*
 * Shows the settings as a fixed-width column whose state comes from the model and from answers the
 * shell gives later. The build functions create the controls once; after that refresh() collects
 * the current values, lets SettingsPopoverText decide what is shown, and writes the result to the
 * controls. Model changes and the Finder answer both end in refresh(), which finishes by fitting
 * the height again. Buttons that lead elsewhere go through leaveThen(), which closes the settings
 * before it acts.
 */
#include "app/dialogs/settings/SettingsPopover.h"

#include "app/dialogs/settings/SettingsButtonStyles.h"
#include "app/dialogs/settings/SettingsPopoverText.h"
#include "app/dialogs/settings/SettingsRowParts.h"
#include "app/services/BuildSettings.h"
#include "app/services/HelpLinks.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/buttons/ApplicationActivation.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/buttons/CheckBox.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/CappedHeightBox.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/buttons/SwitchControl.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace corvanta {
namespace {

namespace Text = SettingsPopoverText;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont titleFont() { return systemFont(14, QFont::Medium); }
QFont subFont() { return systemFont(12); }

// Clears the margins a new Qt layout takes from the platform style; callers that want some set
// them afterwards.
QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* line = new QHBoxLayout(owner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

// Returns the widget so that it can be created and named in one expression. The result is a plain
// QWidget, so a caller that needs the concrete type calls setObjectName() itself.
QWidget* named(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

TintedLabel* wrapping(TintedLabel* label) {
    label->setWordWrap(true);
    return label;
}

TintedLabel* statusWord(const QString& word) {
    return plainLabel(word, systemFont(12, QFont::DemiBold), SystemColors::secondaryLabel());
}

// Wraps, because these sentences are longer than a line. The text may be empty at first, as it is
// for the setup error that refresh() fills in.
TintedLabel* warning(const QString& text) {
    return wrapping(plainLabel(text, systemFont(11), CV::warnWord()));
}

// Gives an empty string when there is no website, so the tooltip text can be built without a check
// at the call.
std::string websiteHost() {
    const auto site = HelpLinks::website();
    return site ? site->host().toStdString() : std::string();
}

// A check box whose label wraps; a click on the label toggles the box.
class WrappingCheckBox : public QWidget {
public:
    // `box` is an out-parameter: the caller's pointer is set to the new check box, while box_
    // keeps the same pointer for the event filter. The layout makes this widget the parent of both
    // box and label, so the caller must not delete the box.
    WrappingCheckBox(const QString& text, QCheckBox*& box) {
        box = new CheckBox;
        box->setAccessibleName(text);
        auto* label = wrapping(plainLabel(text, subFont(), SystemColors::primaryLabel()));
        label->installEventFilter(this);
        box_ = box;
        auto* line = row(this, 6);
        line->addWidget(box, 0, Qt::AlignTop);
        line->addWidget(label, 1);
    }

protected:
    // Only the label is watched, since the box handles its own mouse events. click() acts as a
    // press on the box itself, so whatever is connected to its clicks runs too. The event is not
    // swallowed; it goes on to the label.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && box_->isEnabled()) box_->click();
        return QWidget::eventFilter(watched, event);
    }

private:
    QCheckBox* box_ = nullptr;
};

}  // namespace

SettingsPopover::SettingsPopover(AppModel& model, ModelChangeBridge& bridge, SettingsFlows flows,
                                 std::optional<int> maxSectionsHeight, QWidget* parent)
    : QWidget(parent), model_(model), flows_(std::move(flows)), maxSectionsHeight_(maxSectionsHeight) {
    setObjectName(QStringLiteral("settings"));
    setFixedWidth(Text::width);
    auto* column = stack(this, 0);

    auto* header = new QWidget;
    auto* headerRow = row(header, 8);
    headerRow->setContentsMargins(24, 12, 24, 8);
    auto* shield = new SymbolLabel("shield.lefthalf.filled", systemFont(15));
    shield->setTint({CV::accent(), CV::accent()});
    headerRow->addWidget(shield);
    headerRow->addWidget(plainLabel(QStringLiteral("Settings"), systemFont(15, QFont::Bold), SystemColors::primaryLabel()));
    headerRow->addStretch(1);
    column->addWidget(header);
    column->addWidget(new HairlineDivider);

    // Has to come before refresh() below, which writes to the controls that buildSections()
    // creates.
    sectionsBox_ = new CappedHeightBox(buildSections(), Text::width, QStringLiteral("settings.scroll"));
    column->addWidget(sectionsBox_);
    connect(sectionsBox_, &CappedHeightBox::heightChanged, this, &SettingsPopover::fitHeight);

    connect(&bridge, &ModelChangeBridge::changed, this, &SettingsPopover::refresh);
    // The user may be coming back from System Settings after changing something there, so the
    // states kept outside the application are asked for again.
    whenApplicationBecomesActive(this, [this] { refreshWhenActivated(); });
    // The first call shows what the model knows already, so the popover is never blank while the
    // answers requested by the second are on their way; those lead to another refresh.
    refresh();
    refreshWhenOpened();
}

QWidget* SettingsPopover::buildSections() {
    auto* block = named(new QWidget, "settings.sections");
    auto* column = stack(block, 16);
    column->setContentsMargins(24, 16, 24, 16);
    column->addWidget(buildSetupSection());
    column->addWidget(new HairlineDivider);
    column->addWidget(buildWatchingSection());
    column->addWidget(new HairlineDivider);
    column->addWidget(buildAdvancedSection());
    column->addWidget(new HairlineDivider);
    column->addWidget(buildFooter());
    column->addWidget(new HairlineDivider);
    column->addWidget(buildSupportSection());
    // Any height beyond what the rows ask for stays below them.
    column->addStretch(1);
    return block;
}

QWidget* SettingsPopover::buildSetupSection() {
    auto* section = new QWidget;
    auto* column = stack(section, 12);
    column->addWidget(new SettingsSectionLabel(QStringLiteral("SETUP")));

    auto* finder = named(new QWidget, "settings.finderRightClick");
    finder->setToolTip(QStringLiteral("Adds an \u201CUninstall with Corvanta\u201D item to Finder\u2019s right-click "
                                      "menu. It opens the read-only review screen and never deletes anything on "
                                      "its own."));
    auto* finderRow = row(finder, 12);
    finderRow->setAlignment(Qt::AlignTop);
    finderRow->addWidget(new SettingsRowIcon("contextualmenu.and.cursorarrow"), 0, Qt::AlignTop);
    auto* finderText = new QWidget;
    auto* finderColumn = stack(finderText, 1);
    finderColumn->addWidget(plainLabel(QStringLiteral("Finder right-click"), titleFont(), SystemColors::primaryLabel()));
    // Has no tooltip of its own; Qt then passes the tooltip event up to the parent, and the row's
    // explanation appears over the link too.
    auto* open = linkButton("settings.finderRightClick.open", QStringLiteral("Open in System Settings"), {});
    connect(open, &QAbstractButton::clicked, this, [this] { leaveThen(flows_.finderRightClick.openSystemSettings); });
    finderColumn->addWidget(open, 0, Qt::AlignLeft);
    finderRow->addWidget(finderText, 1);
    finderRow->addSpacing(8);
    // The badge and the word "Off" share one place at the end of the row, and refresh() shows one
    // or the other. A status that is not known has no look of its own here.
    finderOn_ = new SettingsOnBadge;
    finderOn_->setObjectName(QStringLiteral("settings.finderRightClick.on"));
    finderOff_ = named(statusWord(QStringLiteral("Off")), "settings.finderRightClick.off");
    finderRow->addWidget(finderOn_, 0, Qt::AlignTop);
    finderRow->addWidget(finderOff_, 0, Qt::AlignTop);
    column->addWidget(finder);

    auto* passwordFree = named(new QWidget, "settings.passwordFree");
    passwordFree->setToolTip(QStringLiteral(
        "Move protected apps (like Mac App Store apps) to the Trash without entering your admin password each "
        "time. Needs a one-time helper and Full Disk Access for Corvanta. Items always stay recoverable in the "
        "Trash."));
    auto* passwordRow = row(passwordFree, 12);
    passwordRow->addWidget(new SettingsRowIcon("lock.shield"), 0, Qt::AlignVCenter);
    passwordRow->addWidget(wrapping(plainLabel(QStringLiteral("Remove apps without additional password prompts"),
                                               titleFont(), SystemColors::primaryLabel())),
                           1);
    passwordRow->addSpacing(8);
    passwordFreeOn_ = new SettingsOnBadge;
    passwordFreeOn_->setObjectName(QStringLiteral("settings.passwordFree.on"));
    passwordFreeButton_ = new CVButton({QStringLiteral("Set Up\u2026"), "", false}, SettingsCompactPrimary());
    passwordFreeButton_->setObjectName(QStringLiteral("settings.passwordFree.setUp"));
    passwordFreeButton_->setToolTip(QStringLiteral("Show each step, with exactly which switches to turn on in System "
                                                   "Settings. Nothing is removed."));
    // The model is captured directly instead of through `this`, so the action does not need the
    // popover once leaveThen() has closed it.
    connect(passwordFreeButton_, &QAbstractButton::clicked, this,
            [this] { leaveThen([&model = model_] { model.openHelperSetupInfo(); }); });
    passwordFreeUnavailable_ = named(statusWord(QStringLiteral("Unavailable")), "settings.passwordFree.unavailable");
    // The casts give the list one element type. All three widgets stay in the row for good;
    // refresh() compares one kind with three different values, so no two of them are visible
    // together.
    for (QWidget* trailing : {static_cast<QWidget*>(passwordFreeOn_), static_cast<QWidget*>(passwordFreeButton_),
                              passwordFreeUnavailable_}) {
        passwordRow->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    column->addWidget(passwordFree);

    // Created empty; refresh() sets its text and hides it when there is no error.
    setupError_ = warning({});
    setupError_->setObjectName(QStringLiteral("settings.passwordFree.error"));
    column->addWidget(setupError_);
    return section;
}

QWidget* SettingsPopover::buildWatchingSection() {
    auto* section = new QWidget;
    auto* column = stack(section, 8);
    column->addWidget(new SettingsSectionLabel(QStringLiteral("WATCHING")));
    column->addWidget(standardRow(
        "settings.watch", "eye", QStringLiteral("Watch for leftovers"),
        QStringLiteral("Remove unwanted leftovers from uninstalled apps."),
        QStringLiteral("When you drag an app to the Trash, offer to review and remove its leftover files. Off by "
                       "default; it only ever offers a review and never deletes anything on its own."),
        watch_));
    // The reader and the writer both go to the model, so the popover keeps no copy of this
    // setting. The other toggles are tied in the same way.
    bindToggle(*watch_, [this] { return model_.sentinelEnabled(); }, [this](bool on) { model_.setSentinelEnabled(on); });

    // The constructor sets watchWhileClosed_ through its reference parameter, so the lines that
    // use the check box must come after this one.
    watchWhileClosedRow_ = named(new WrappingCheckBox(QStringLiteral("Watch for leftovers while Corvanta is closed"),
                                                      watchWhileClosed_),
                                 "settings.watchWhileClosed");
    watchWhileClosed_->setObjectName(QStringLiteral("settings.watchWhileClosed.checkBox"));
    watchWhileClosedRow_->setToolTip(QStringLiteral(
        "Keep watching for leftovers while Corvanta is closed. Adds a background login item (System Settings \u25B8 "
        "General \u25B8 Login Items & Extensions) that only ever opens a review; it never deletes anything on its "
        "own. Requires \u201CWatch for leftovers\u201D above."));
    // Moves the row in by 28 to mark it as belonging to the switch above, on which it depends.
    watchWhileClosedRow_->setContentsMargins(28, 0, 0, 0);
    bindToggle(*watchWhileClosed_, [this] { return model_.agentEnabled(); }, [this](bool on) { model_.setAgentEnabled(on); });
    column->addWidget(watchWhileClosedRow_);

    // The indent of 48 is 20 more than the check box row's 28, so the note sits further in than
    // the box it is about. The link asks the model to switch on this login item; the weekly
    // check's note below passes its own model call.
    agentNote_ = loginItemsNote("settings.agentNote",
                                QStringLiteral("Opens System Settings \u25B8 General \u25B8 Login Items, where you can "
                                               "let Corvanta watch for leftovers while it is closed."),
                                48, [&model = model_] { model.switchOnSentinelAgentLoginItem(); });
    column->addWidget(agentNote_);

    auto* check = standardRow("settings.leftoverCheck", "calendar.badge.clock", QStringLiteral("Weekly leftover check"),
                              QStringLiteral("Once a week, get notified about leftovers from removed apps."),
                              QString::fromUtf8(leftoverCheckHelp), leftoverCheck_);
    // Adds 4 to the column's spacing of 8, so the weekly check stands 12 below whatever is visible
    // above it and reads as a separate setting.
    check->setContentsMargins(0, 4, 0, 0);
    bindToggle(*leftoverCheck_, [this] { return model_.leftoverCheckEnabled(); }, [this](bool on) { model_.setLeftoverCheckEnabled(on); });
    column->addWidget(check);

    leftoverCheckNote_ = loginItemsNote("settings.leftoverCheckNote",
                                        QStringLiteral("Opens System Settings \u25B8 General \u25B8 Login Items, where "
                                                       "you can let the weekly leftover check run while Corvanta is "
                                                       "closed."),
                                        32, [&model = model_] { model.switchOnLeftoverCheckLoginItem(); });
    column->addWidget(leftoverCheckNote_);

    notificationsNote_ = named(new QWidget, "settings.notificationsNote");
    auto* notifications = stack(notificationsNote_, 2);
    notificationsNote_->setContentsMargins(32, 0, 0, 0);
    notifications->addWidget(warning(QStringLiteral(
        "Notifications are off for Corvanta. Turn them on in System Settings \u25B8 Notifications.")));
    auto* openNotifications = linkButton("settings.notificationsNote.open", QStringLiteral("Open in System Settings"),
                                         QStringLiteral("Opens Corvanta\u2019s page in System Settings \u25B8 "
                                                        "Notifications, where you can allow its notifications."));
    connect(openNotifications, &QAbstractButton::clicked, this, [this] {
        // The address is worked out at the click and copied together with the function before the
        // settings close. If either is missing, the popover still closes and nothing is opened.
        leaveThen([url = Text::notificationSettingsURL(flows_.bundleIdentifier), open = flows_.openURL] {
            if (url && open) open(*url);
        });
    });
    notifications->addWidget(openNotifications, 0, Qt::AlignLeft);
    column->addWidget(notificationsNote_);
    return section;
}

QWidget* SettingsPopover::buildAdvancedSection() {
    auto* section = new QWidget;
    auto* column = stack(section, 8);
    column->addWidget(new SettingsSectionLabel(QStringLiteral("ADVANCED")));
    column->addWidget(standardRow(
        "settings.developerFiles", "hammer", QStringLiteral("Show Developer Files"),
        QStringLiteral("Surface regenerable dev build artifacts. Everything found stays at Review."),
        QStringLiteral("Show an advanced section for finding regenerable developer build artifacts. Everything found "
                       "stays at Review."),
        developerFiles_));
    bindToggle(*developerFiles_, [this] { return model_.showDeveloperFiles(); }, [this](bool on) { model_.setShowDeveloperFiles(on); });
    return section;
}

QWidget* SettingsPopover::buildFooter() {
    auto* footer = named(new QWidget, "settings.footer");
    auto* line = row(footer, 8);
    // Decided once, while the footer is built; the function has to be in the flows before the
    // popover is constructed for the button to exist.
    if (flows_.checkForUpdates) {
        auto* updates = new CVButton({QStringLiteral("Check for Updates"), "", false}, SettingsCompactSecondary());
        updates->setObjectName(QStringLiteral("settings.checkForUpdates"));
        updates->setToolTip(qs(Text::checkForUpdatesHelp(websiteHost())));
        connect(updates, &QAbstractButton::clicked, this, [this] { leaveThen(flows_.checkForUpdates); });
        line->addWidget(updates);
    }
    line->addSpacing(8);
    line->addStretch(1);
    auto* safety = linkButton("settings.safety", QStringLiteral("Safety & Privacy"),
                              QStringLiteral("Read the read-only, Trash-first, no-telemetry safety guarantee and how "
                                             "confidence is decided."));
    connect(safety, &QAbstractButton::clicked, this,
            [this] { leaveThen([&model = model_] { model.showSafetyInfo(); }); });
    line->addWidget(safety);
    return footer;
}

QWidget* SettingsPopover::buildSupportSection() {
    auto* section = new QWidget;
    auto* column = stack(section, 8);
    column->addWidget(new SettingsSectionLabel(QStringLiteral("SUPPORT")));
    auto* buttons = new QWidget;
    auto* line = row(buttons, 8);
    // Builds both mail buttons; `mail` is a pointer to the member of SettingsFlows that the button
    // is to call. For the first button that is reportBug, looked up in flows_ only when it is
    // clicked.
    const auto mailButton = [&](const char* name, const QString& title, const std::string& help,
                                std::function<void(std::optional<bool>)> SettingsFlows::*mail) {
        auto* button = new CVButton({title, "", false}, SettingsCompactSecondary());
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(qs(help));
        // Captures just `this` and the member pointer, by value: the locals of the build function,
        // which mailButton itself refers to, no longer exist when the click comes.
        connect(button, &QAbstractButton::clicked, this, [this, mail] {
            // finderEnabled_ is read at the click, not when the button is built, so the message
            // carries the latest answer, or nothing if none has arrived. Function and value are
            // copied because they are used after the settings have closed.
            leaveThen([send = flows_.*mail, finder = finderEnabled_] {
                if (send) send(finder);
            });
        });
        line->addWidget(button);
    };
    mailButton("settings.reportBug", QStringLiteral("Report a Bug\u2026"), Text::reportBugHelp(cvSupportAddress),
               &SettingsFlows::reportBug);
    mailButton("settings.contactSupport", QStringLiteral("Contact Support\u2026"),
               Text::contactSupportHelp(cvSupportAddress), &SettingsFlows::contactSupport);
    line->addStretch(1);
    column->addWidget(buttons);
    return section;
}

// Lays out icon, texts and switch, and hands the switch back through `control`, so callers can
// bind it right after the call. The tooltip belongs to the whole row. With the name
// "settings.watch" the row keeps that name and its switch becomes "settings.watch.switch".
QWidget* SettingsPopover::standardRow(const char* name, std::string_view symbol, const QString& title,
                                      const QString& subtitle, const QString& help, SwitchControl*& control) {
    auto* line = named(new QWidget, name);
    line->setToolTip(help);
    auto* layout = row(line, 12);
    layout->addWidget(new SettingsRowIcon(symbol), 0, Qt::AlignTop);
    auto* texts = new QWidget;
    auto* column = stack(texts, 2);
    column->addWidget(plainLabel(title, titleFont(), SystemColors::primaryLabel()));
    column->addWidget(wrapping(plainLabel(subtitle, subFont(), SystemColors::secondaryLabel())));
    layout->addWidget(texts, 1);
    layout->addSpacing(8);
    control = new SwitchControl;
    control->setObjectName(QString::fromLatin1(name) + QStringLiteral(".switch"));
    // The title is a separate label, so the switch needs the text as its own name for screen
    // readers.
    control->setAccessibleName(title);
    layout->addWidget(control, 0, Qt::AlignTop);
    return line;
}

// Builds a warning with a link below it. `switchOn` runs after the settings have closed, so it
// must not rely on the popover; the callers capture the model alone.
QWidget* SettingsPopover::loginItemsNote(const char* name, const QString& help, int indent,
                                         std::function<void()> switchOn) {
    auto* note = named(new QWidget, name);
    note->setContentsMargins(indent, 0, 0, 0);
    auto* column = stack(note, 2);
    column->addWidget(warning(QStringLiteral("Switched off in System Settings \u25B8 General \u25B8 Login Items.")));
    // The joined name is a temporary that lives until the end of this statement. That is long
    // enough, because linkButton() copies it into a QString.
    auto* open = linkButton((std::string(name) + ".open").c_str(), QStringLiteral("Open Login Items"), help);
    connect(open, &QAbstractButton::clicked, this, [this, switchOn = std::move(switchOn)] { leaveThen(switchOn); });
    column->addWidget(open, 0, Qt::AlignLeft);
    return note;
}

// Returns the base type, which is all the callers need to connect clicked() and place the link. An
// empty `help` leaves the link without a tooltip.
QAbstractButton* SettingsPopover::linkButton(const char* name, const QString& text, const QString& help) {
    auto* button = new SettingsLinkButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(help);
    return button;
}

// Closes first, so the settings are out of the way before another window or application comes up.
// The action is taken by value and must own or outlive what it uses: after closeSettings() nothing
// here touches the popover's members again. An empty action just closes the settings.
void SettingsPopover::leaveThen(std::function<void()> action) {
    model_.closeSettings();
    if (action) action();
}

// The earlier helper answer is dropped before readiness is asked for again, so opening the
// settings starts from a new answer. Keep these two calls in this order.
void SettingsPopover::refreshWhenOpened() {
    refreshFinder();
    model_.forgetHelperAnswer();
    model_.refreshHelperReadiness();
    refreshLoginItemsAndNotifications();
}

// Does less than opening: the helper is left alone, and only the Finder item, the login items and
// the notifications are asked for again.
void SettingsPopover::refreshWhenActivated() {
    refreshFinder();
    refreshLoginItemsAndNotifications();
}

void SettingsPopover::refreshLoginItemsAndNotifications() {
    // The notification status matters only to the weekly check, so it is not asked for while that
    // check is off. The login items are asked for either way, as the watching agent uses them too.
    if (model_.leftoverCheckEnabled()) model_.refreshLeftoverCheckNotificationStatus();
    model_.refreshBackgroundItemStatus();
}

void SettingsPopover::refreshFinder() {
    // Without a way to ask, finderEnabled_ stays empty, which means unknown.
    if (!flows_.finderRightClick.checkEnabled) return;
    // The answer may come after the popover is gone, so it holds a QPointer, which Qt clears on
    // destruction, and gives up when that is null. If two requests are under way, the answer that
    // arrives last stays.
    flows_.finderRightClick.checkEnabled([self = QPointer<SettingsPopover>(this)](std::optional<bool> enabled) {
        if (!self) return;
        // Also stores an empty answer, so a status known before turns back to unknown instead of
        // staying out of date.
        self->finderEnabled_ = enabled;
        self->refresh();
    });
}

// Data runs one way here, from the model through Inputs and present() to the widgets. Every state
// is written on each call, with no comparison to the last one, so it can run at any time once the
// sections are built. A new setting needs a line in the inputs and one in the part that writes to
// the controls.
void SettingsPopover::refresh() {
    Text::Inputs inputs;
    inputs.finderEnabled = finderEnabled_;
    inputs.setup = model_.passwordFreeSetup(model_.helperReadiness());
    inputs.helperSetupError = model_.helperSetupError();
    inputs.sentinelEnabled = model_.sentinelEnabled();
    inputs.agentEnabled = model_.agentEnabled();
    inputs.agentOffInLoginItems = model_.agentOffInLoginItems();
    inputs.leftoverCheckEnabled = model_.leftoverCheckEnabled();
    inputs.leftoverCheckOffInLoginItems = model_.leftoverCheckOffInLoginItems();
    inputs.leftoverCheckNotificationsAllowed = model_.leftoverCheckNotificationsAllowed();
    inputs.showDeveloperFiles = model_.showDeveloperFiles();
    const auto shown = Text::present(inputs);

    finderOn_->setVisible(shown.finderOn);
    // Tied to the opposite of the badge, so exactly one of the two is shown, and an unknown status
    // reads "Off" whenever present() does not report it as on.
    finderOff_->setVisible(!shown.finderOn);
    using Kind = Text::AdminTrailing::Kind;
    passwordFreeOn_->setVisible(shown.adminTrailing.kind == Kind::onBadge);
    passwordFreeButton_->setVisible(shown.adminTrailing.kind == Kind::button);
    // The title is taken only for the button kind; otherwise the hidden button keeps its last
    // label.
    if (shown.adminTrailing.kind == Kind::button)
        passwordFreeButton_->setLabel({qs(shown.adminTrailing.buttonTitle), "", false});
    passwordFreeUnavailable_->setVisible(shown.adminTrailing.kind == Kind::unavailable);
    // Without an error the text is cleared as well as hidden, so an old message does not stay in
    // the label.
    setupError_->setText(qs(shown.setupError.value_or("")));
    setupError_->setVisible(shown.setupError.has_value());

    watch_->setChecked(shown.watchOn);
    watchWhileClosed_->setChecked(shown.watchWhileClosedOn);
    // Disables the whole row, which in Qt takes the label and the check box with it. The event
    // filter checks the box's state, so a click on the label does nothing then either.
    watchWhileClosedRow_->setEnabled(shown.watchWhileClosedEnabled);
    agentNote_->setVisible(shown.agentLoginItemsNote);
    leftoverCheck_->setChecked(shown.leftoverCheckOn);
    leftoverCheckNote_->setVisible(shown.leftoverCheckLoginItemsNote);
    notificationsNote_->setVisible(shown.notificationsNote);
    developerFiles_->setChecked(shown.developerFilesOn);
    // Has to follow the changes above: showing or hiding a note changes the height the sections
    // ask for.
    fitSections();
}

// Takes the height the popover's surroundings leave it; an empty value means no such limit. An
// unchanged value returns early and saves a new layout.
void SettingsPopover::setAvailableHeight(std::optional<int> height) {
    if (availableHeight_ == height) return;
    availableHeight_ = height;
    fitSections();
}

// Takes the smaller of the given height and the screen's: 700 given on a screen with 900 available
// makes 700, while nothing given makes 900. With neither known, the value stays empty and the
// fixed cap is the only limit passed on.
int SettingsPopover::sectionsHeightLimit() const {
    std::optional<int> available = availableHeight_;
    if (const QScreen* shown = screen(); shown != nullptr) {
        const int screenHeight = shown->availableGeometry().height();
        available = available ? std::min(*available, screenHeight) : screenHeight;
    }
    return Text::sectionsHeightLimit(maxSectionsHeight_, available);
}

void SettingsPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Text is measured again once the style has polished and laid out every part.
    fitSections();
    // Runs at the next turn of the event loop. Passing `this` as the receiver makes Qt drop the
    // call if the popover is destroyed before then.
    QTimer::singleShot(0, this, &SettingsPopover::fitSections);
}

bool SettingsPopover::sectionsScroll() const { return sectionsBox_->scrolls(); }

// The limit is set before the box measures itself, so the box works with the current screen. The
// popover is then sized directly, whether or not the box has reported a new height.
void SettingsPopover::fitSections() {
    sectionsBox_->setLimit(sectionsHeightLimit());
    sectionsBox_->refit();
    fitHeight();
}

// Sums up what header, divider and sections box ask for and fixes the popover at that height. It
// leaves the box alone, so it can answer heightChanged without starting another round of fitting.
void SettingsPopover::fitHeight() {
    setFixedHeight(layout()->totalSizeHint().height());
}

}  // namespace corvanta
