/*
 * Builds the main window's content once and then redraws it from the model: each change signal
 * from the bridge runs refresh(), which updates the Rescan button, swaps the detail pane and opens
 * or closes the in-window layers. Control runs the other way through model calls and the supplied
 * flows: clicks, drops and closed dialogs change the model, and the next refresh shows the result.
 * The toolbar, sidebar, splitter and drop highlight must exist before the first refresh, which
 * uses them. Keyboard focus is moved along whenever the widget holding it is about to be disabled
 * or replaced.
 */
#include "app/views/root/RootView.h"

#include "app/dialogs/DialogLayers.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/dialogs/NoticeOverlay.h"
#include "app/dialogs/onboarding/OnboardingView.h"
#include "app/dialogs/settings/SettingsPopover.h"
#include "app/dialogs/settings/SettingsPopoverLayer.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkUninstallView.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/buttons/FirstClickCatcher.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/surfaces/ModalKeyboard.h"
#include "app/views/design/surfaces/PaneStates.h"
#include "app/views/design/surfaces/SheetLayer.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/detail/AppDetailView.h"
#include "app/views/detail/AppIconView.h"
#include "app/views/detail/TransparencySheet.h"
#include "app/views/developer/DeveloperFilesView.h"
#include "app/views/orphans/OrphansView.h"
#include "app/views/root/DropHighlight.h"
#include "app/views/root/RootLayers.h"
#include "app/views/root/StatusBar.h"
#include "app/views/root/WindowBridges.h"
#include "app/views/sidebar/SidebarSearchField.h"
#include "app/views/sidebar/SidebarView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta {

namespace {

using Section = AppModel::Section;
using Layer = OverlayHost::Layer;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QWidget* divider() {
    auto* line = new HairlineDivider;
    line->setObjectName(QStringLiteral("root.divider"));
    return line;
}

}  // namespace

// The order matters here: all widgets are created first, then the bridge is connected, then
// refresh() fills in the state the model already has, as the signal reports only later changes.
RootView::RootView(AppModel& model, ModelChangeBridge& bridge, Flows flows, QWidget* parent)
    : QWidget(parent), model_(model), bridge_(bridge), flows_(std::move(flows)), overlays_(this, windowLayerCount) {
    setObjectName(QStringLiteral("rootView"));
    // Filled in before the first refresh, because refreshLayers() and refreshNotice() dereference
    // this optional without testing it.
    if (!flows_.dialogs) flows_.dialogs = modelDialogFlows(model_);
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    // Result and offer cards leave the toolbar uncovered: Rescan clears a card and scans, Settings opens.
    overlays_.setTopInset(noticeLayer, toolbarHeight);

    sidebar_ = new SidebarView(model_, bridge_, icons_, flows_.sidebar);
    sidebar_->setMinimumWidth(sidebarMinimumWidth);
    sidebar_->setMaximumWidth(sidebarMaximumWidth);
    auto* detailPane = new QWidget;
    detailPane->setObjectName(QStringLiteral("root.detail"));
    detailPane->setMinimumWidth(detailMinimumWidth);
    detailColumn_ = new QVBoxLayout(detailPane);
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName(QStringLiteral("root.split"));
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    split_->addWidget(sidebar_);
    split_->addWidget(detailPane);
    // Stretch 0 against 1 gives the room gained by a wider window to the detail pane, not to the
    // sidebar.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    // The splitter fits these sizes to the room it really has. The width keeper gets the same
    // ideal width and corrects the first pane once the layout is done.
    split_->setSizes({sidebarIdealWidth, 10'000});
    widthKeeper_ = new SidebarWidthKeeper(split_, sidebarIdealWidth);
    column->addWidget(split_, 1);
    column->addWidget(divider());
    column->addWidget(new StatusBar(model_, bridge_));

    dropHighlight_ = new DropHighlight(this);
    // Lets the overlay host give the keyboard back to the content through the same rule the window
    // itself uses.
    overlays_.setContentFocus([this] { focusContent(); });
    connect(&bridge_, &ModelChangeBridge::changed, this, &RootView::refresh);
    refresh();
}

QWidget* RootView::buildToolbar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(toolbarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 14, 0);

    auto* wordmark = new QWidget;
    wordmark->setObjectName(QStringLiteral("toolbar.wordmark"));
    wordmark->setAccessibleName(QStringLiteral("Corvanta"));
    auto* mark = new QHBoxLayout(wordmark);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(7);
    mark->addWidget(new AppIconView(22));
    mark->addWidget(plainLabel(QStringLiteral("Corvanta"), systemFont(14, QFont::DemiBold), SystemColors::primaryLabel()));
    row->addWidget(wordmark);
    row->addStretch(1);

    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("toolbar.actions"));
    actions->setAccessibleName(QStringLiteral("Title bar actions"));
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    rescan_ = new CVButton({QStringLiteral("Rescan"), "arrow.clockwise", true}, CVAccentIconButtonStyle(26));
    rescan_->setObjectName(QStringLiteral("toolbar.rescan"));
    rescan_->setAccessibleName(QStringLiteral("Rescan"));
    connect(rescan_, &QAbstractButton::clicked, this, &RootView::rescan);
    // The catcher calls rescan() itself instead of going through the button's clicked signal, so
    // its enabled state has to be kept in step separately, which refresh() does.
    rescanCatcher_ = new FirstClickCatcher(rescan_, [this] { rescan(); });
    buttons->addWidget(rescan_);
    settings_ = new CVButton({QStringLiteral("Settings"), "gearshape.fill", true}, CVAccentIconButtonStyle(26));
    settings_->setObjectName(QStringLiteral("toolbar.settings"));
    settings_->setAccessibleName(QStringLiteral("Settings"));
    settings_->setToolTip(QString::fromUtf8(RootText::settingsButtonHelp));
    // One closure serves both the button and its catcher, so the two ways of clicking cannot drift
    // apart.
    const auto openSettings = [this] { model_.openSettings(); };
    connect(settings_, &QAbstractButton::clicked, this, openSettings);
    settingsCatcher_ = new FirstClickCatcher(settings_, openSettings);
    buttons->addWidget(settings_);
    row->addWidget(actions);
    return bar;
}

std::optional<RootText::Rescan> RootView::currentRescan() const {
    return RootText::currentRescan(model_.selectedSection());
}

// Dismisses result notices even in a section without a rescan, then starts the scan that belongs
// to the section. The model loads applications itself; the other three scans come from the
// sidebar's flows.
void RootView::rescan() {
    // Read before the notices are dismissed, so the scan matches the section that was selected at
    // the click, whatever the dismissal sets off.
    const auto rescan = currentRescan();
    model_.dismissResultNotices();
    if (!rescan) return;
    const auto run = [](const std::function<void()>& flow) {
        // A flow may be left unset, and calling an empty std::function throws.
        if (flow) flow();
    };
    switch (rescan->action) {
        case RootText::RescanAction::loadApplications: model_.loadApplications(); break;
        case RootText::RescanAction::scanOrphans: run(flows_.sidebar.scanOrphans); break;
        case RootText::RescanAction::scanDevArtifacts: run(flows_.sidebar.scanDevArtifacts); break;
        case RootText::RescanAction::scanLeftovers: run(flows_.sidebar.scanLeftovers); break;
    }
}

// The result says whether the drop is taken, not whether a review started: a non-empty list whose
// first URL is a web link gives true and starts nothing.
bool RootView::handleDrop(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return false;
    if (const auto url = RootText::droppedApplicationURL(urls)) {
        model_.presentForReview(FileURL::fromPath(url->toLocalFile().toStdString()), false);
    }
    return true;
}

void RootView::refresh() {
    const auto rescan = currentRescan();
    const bool rescanEnabled = RootText::rescanEnabled(rescan, model_.isWorking());
    // Disabled with the keyboard on it, Rescan would hand it on to Settings beside it.
    if (!rescanEnabled && rescan_->hasFocus()) focusContent();
    // Focus has been moved away by now; after this line Qt would already have passed it on by
    // itself.
    rescan_->setEnabled(rescanEnabled);
    // Reads isEnabled() back rather than reusing the flag, because a disabled parent also disables
    // the button. Without this line a first click on an inactive window could start a scan while
    // Rescan is greyed out.
    rescanCatcher_->setCatcherEnabled(rescan_->isEnabled());
    rescan_->setToolTip(qs(RootText::rescanHelp(rescan)));
    refreshDetail();
    // The setup dialog subscribes to the tick when it is built, so the tick comes first.
    refreshHelperSetupTick();
    refreshLayers();
}

// Replaces the detail pane only when what it shows has changed, so an ordinary model change leaves
// the pane, with its scroll position and focus, alone.
void RootView::refreshDetail() {
    const auto selected = model_.selectedApplication();
    const Section section = model_.selectedSection();
    std::pair<Section, std::optional<FileURL>> key{section, std::nullopt};
    // The selected app counts only in the applications section. With history open, going from app
    // A to app B keeps the key at history plus nothing and the pane stays; in applications the
    // same step changes the URL and builds a new pane.
    if (section == Section::applications && selected) key.second = selected->url;
    if (shownDetail_ == key) return;
    shownDetail_ = key;
    // Must be read before the old pane is hidden, since hiding a widget that has the focus makes
    // Qt move it elsewhere.
    const QWidget* focused = window()->focusWidget();
    const bool detailHadFocus = detail_ != nullptr && (focused == detail_ || detail_->isAncestorOf(focused));
    if (detail_ != nullptr) {
        detail_->hide();
        // Deferred deletion, because this refresh may have been set off by a control inside the
        // old pane whose handler is still running.
        detail_->deleteLater();
    }
    if (section == Section::leftovers) {
        detail_ = new LeftoversView(model_, bridge_);
    } else if (section == Section::history) {
        detail_ = new HistoryView(model_, bridge_, flows_.history);
    } else if (section == Section::orphans) {
        detail_ = new OrphansView(model_, bridge_, findingsFlows());
    } else if (section == Section::developer) {
        detail_ = new DeveloperFilesView(model_, bridge_, findingsFlows());
    } else if (section == Section::bulk) {
        detail_ = new BulkUninstallView(model_, bridge_, icons_, findingsFlows());
    } else if (section != Section::applications) {
        detail_ = buildPlaceholder(section);
    } else if (selected) {
        // The view gets the application as it is selected now. The key holds only its URL, so
        // other changes to the same application do not rebuild the view here.
        detail_ = new AppDetailView(model_, bridge_, *selected, icons_, findingsFlows());
    } else {
        detail_ = buildEmptyState();
    }
    detailColumn_->addWidget(detail_);
    if (detailHadFocus) focusContent();
}

void RootView::focusContent() {
    // While a layer is open the keyboard belongs to it, and moving focus to the pane beneath would
    // let the user type into covered controls.
    if (overlays_.topLayer() != nullptr) return;
    // Its first control, once shown (a widget added to a shown layout shows only later). A pane
    // without any (nothing selected) leaves the keyboard where the user picks what comes next;
    // controls disabled for now keep it, to be handed on once they can take it.
    detail_->show();
    const auto children = detail_->findChildren<QWidget*>();
    const bool hasControls = std::ranges::any_of(children, [](const QWidget* child) {
        // Tests for the whole Tab bit: StrongFocus contains it and counts, ClickFocus does not.
        // Enabled state is left out on purpose of the rule that disabled controls still count.
        return (child->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    });
    if (!hasControls) {
        sidebar_->searchField().field()->setFocus(Qt::OtherFocusReason);
        return;
    }
    ModalKeyboard::focusInto(*detail_);
}

// The closures ask the model at each call, so a pane built earlier still gets the current answer.
// They capture this window, so whoever holds them must not outlive it.
FindingsView::ModelFlows RootView::findingsFlows() const {
    return {.showsResetToDefaultsControl = [this] { return model_.showsResetToDefaultsControl(); },
            .requestResetToDefaults = [this] { model_.requestResetToDefaults(); }};
}

QWidget* RootView::buildEmptyState() const {
    auto* empty = new PaneEmptyState(RootText::emptyTitle, RootText::emptySymbol, RootText::emptyDescription);
    empty->setObjectName(QStringLiteral("root.emptyState"));
    empty->setToolTip(QString::fromUtf8(RootText::emptyHelp));
    return empty;
}

QWidget* RootView::buildPlaceholder(Section section) const {
    auto* box = new QWidget;
    box->setObjectName(qs("root.placeholder." + RootText::sectionKey(section)));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(plainLabel(qs(RootText::sectionTitle(section)), textFont(TextStyle::title2, QFont::Bold),
                                 SystemColors::secondaryLabel()),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Brings the open layers in line with the model's flags. Closing works in a circle: the close
// function changes the model, and the layer itself goes when a later pass finds its flag cleared.
void RootView::refreshLayers() {
    for (const auto& [modal, layer, open] : modelLayers(model_)) {
        if (!open) {
            overlays_.setLayer(layer, nullptr);
            continue;
        }
        // An open layer is left as it is. Building it again on each model change would lose what
        // the user has typed or scrolled to.
        if (overlays_.isOpen(layer)) continue;
        const auto close = [this, modal] { model_.closeModalLayer(modal); };
        // These three kinds are tested before the supplied factories, so a factory registered for
        // one of their layers is not used.
        if (modal == ModalLayer::transparency) {
            auto* sheet = new TransparencySheet(TransparencyContent::current(), close);
            overlays_.setLayer(layer, new SheetLayer(this, sheet), [close](int key) {
                if (key == Qt::Key_Escape) close();
            });
        } else if (modal == ModalLayer::onboarding) {
            auto* onboarding = new OnboardingView(flows_.settings.finderRightClick, close);
            auto* sheet = new SheetLayer(this, onboarding);
            new WelcomeWindowRoom(this, onboarding);
            overlays_.setLayer(layer, sheet, [close, onboarding](int key) {
                if (key == Qt::Key_Escape) close();
                else onboarding->getStartedButton().click();
            });
        } else if (modal == ModalLayer::settings) {
            overlays_.setLayer(layer, buildSettingsLayer(close), [close](int key) {
                if (key == Qt::Key_Escape) close();
            });
        } else if (const auto factory = flows_.layers.find(layer); factory != flows_.layers.end()) {
            overlays_.setLayer(layer, factory->second(close));
        } else if (auto* dialog = buildDialogLayer(modal, model_, bridge_, *flows_.dialogs, helperSetupTick_)) {
            overlays_.setLayer(layer, dialog);
        }
    }
    refreshNotice();
    // Raised again because layers opened above may now cover it. The restack after it lets the
    // host settle the order of its layers last.
    if (dropHighlight_->isVisible()) dropHighlight_->raise();
    overlays_.restack();
}

void RootView::refreshNotice() {
    // Open only while a card is due, so that Escape and Return reach the window otherwise.
    if (!model_.activeNotice()) {
        overlays_.setLayer(noticeLayer, nullptr);
        return;
    }
    if (overlays_.isOpen(noticeLayer)) return;
    if (const auto factory = flows_.layers.find(noticeLayer); factory != flows_.layers.end()) {
        // The close function is empty because a card has no flag to clear: it goes when the model
        // has no active notice left.
        overlays_.setLayer(noticeLayer, factory->second([] {}));
    } else {
        overlays_.setLayer(noticeLayer, new NoticeOverlay(model_, bridge_, *flows_.dialogs));
    }
}

void RootView::refreshHelperSetupTick() {
    if (!model_.pendingHelperSetupInfo()) {
        // Deleting through the QPointer also sets it to null, so the next pending setup makes a
        // new timer. With none running this does nothing.
        delete helperSetupTick_;
        return;
    }
    // Keeps the running timer, as a new one on each refresh would start its second over and might
    // never fire.
    if (helperSetupTick_) return;
    helperSetupTick_ = new QTimer(this);
    helperSetupTick_->setObjectName(QStringLiteral("root.helperSetupTick"));
    helperSetupTick_->setInterval(1000);
    helperSetupTick_->start();
}

void RootView::presentOnboardingOnce() {
    if (onboardingChecked_) return;
    // Set before the model is asked, so a change signal or a repeated show event cannot ask a
    // second time.
    onboardingChecked_ = true;
    model_.presentOnboardingIfNeeded();
    // Opens the layer at once, without relying on a change signal to arrive.
    refreshLayers();
}

QWidget* RootView::buildSettingsLayer(std::function<void()> close) {
    // The layer is given the Settings button as well, so the toolbar must have been built before.
    return new SettingsPopoverLayer(settings_, new SettingsPopover(model_, bridge_, flows_.settings), std::move(close));
}

void RootView::setDropTargeted(bool targeted) {
    dropHighlight_->setVisible(targeted);
    if (targeted) {
        dropHighlight_->raise();
        overlays_.restack();
    }
}

void RootView::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event that is not accepted gets no drop afterwards, so drags without URLs end here
    // and show no highlight.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void RootView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void RootView::dropEvent(QDropEvent* event) {
    // A drag ends with either a leave or a drop event, not both, so each has to take the highlight
    // away.
    setDropTargeted(false);
    if (handleDrop(event->mimeData()->urls())) event->acceptProposedAction();
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the highlight 6 pixels inside each edge: a window of 1000 by 700 gives a frame of 988
    // by 688 at (6, 6). No layout manages this widget, so it is sized here.
    dropHighlight_->setGeometry(rect().adjusted(6, 6, -6, -6));
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    disableWindowTabbing(window());
    // The keyboard starts in the content, not on the toolbar's first button.
    if (window()->focusWidget() == nullptr) focusContent();
    presentOnboardingOnce();
}

void RootView::paintEvent(QPaintEvent*) {
    // The colour is resolved at each paint from the current palette, so a repaint after a switch
    // between light and dark picks up the right one.
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
