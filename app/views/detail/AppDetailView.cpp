/*
 * Builds a fixed header for one application and swaps the area below it between an empty state and
 * a findings list. Control starts in the constructor, which builds the header once, and then runs
 * through refresh, called once directly and again on each bridge signal. The swap is driven by the
 * model's snapshot: emptyState_ and findings_ are null when not shown, and after a refresh exactly
 * one of them is set. Clicks go to the model, and their effect comes back through the same signal.
 */
#include "app/views/detail/AppDetailView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/CVCard.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/surfaces/PaneStates.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/detail/AppDetailText.h"
#include "app/views/detail/AppIconView.h"
#include "app/views/icons/AppIconLoader.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// One line that shortens with an ellipsis where `mode` says, its whole text in the tooltip.
ElidingLabel* identityLine(const std::string& text, const QFont& font, const AppearanceColor& tint,
                           Qt::TextElideMode mode, const char* objectName) {
    auto* line = new ElidingLabel(qs(text), font, tint, mode);
    line->setObjectName(QString::fromLatin1(objectName));
    line->setToolTip(plainToolTip(qs(text)));
    return line;
}

}  // namespace

// The header is filled from app_ here and not rewritten later, so another application needs
// another pane. Both buildHeader, which sets analyze_, and lower_ must be in place before the
// first refresh, which dereferences them.
AppDetailView::AppDetailView(AppModel& model, ModelChangeBridge& bridge, InstalledApplication app,
                             AppIconLoader& icons, FindingsView::ModelFlows flows, QWidget* parent)
    : QWidget(parent), model_(model), bridge_(bridge), app_(std::move(app)), icons_(icons), flows_(std::move(flows)) {
    setObjectName(QStringLiteral("appDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerBox = new QWidget;
    auto* headerPadding = new QVBoxLayout(headerBox);
    headerPadding->setContentsMargins(24, 24, 24, 16);
    headerPadding->addWidget(buildHeader());
    column->addWidget(headerBox);
    lower_ = new QVBoxLayout;
    lower_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the lower area the height that the header leaves.
    column->addLayout(lower_, 1);
    connect(&bridge_, &ModelChangeBridge::changed, this, &AppDetailView::refresh);
    // The signal reports later changes only, so the state the model already has is read here.
    refresh();
}

// Sets icon_ and analyze_ on the way, and returns the card without a parent; the layout that takes
// it in gives it one.
QWidget* AppDetailView::buildHeader() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    icon_ = new AppIconView(64);
    icon_->setObjectName(QStringLiteral("appDetail.icon"));
    const QString bundle = qs(app_.url.path);
    icon_->setIcon(icons_.icon(bundle));
    // The loader reports icons by bundle path, so the reports for other applications are skipped
    // and this one's icon is fetched again. With icon_ as context the connection ends when the
    // icon view is destroyed.
    connect(&icons_, &AppIconLoader::loaded, icon_, [this, bundle](const QString& loaded) {
        if (loaded == bundle) icon_->setIcon(icons_.icon(bundle));
    });
    row->addWidget(icon_);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    // Name and identifier share the height beside the icon that the path leaves.
    for (auto* line : {identityLine(app_.name, textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel(),
                                    Qt::ElideRight, "appDetail.name"),
                       identityLine(AppDetailText::bundleIdentifierLine(app_), monospacedTextFont(TextStyle::callout),
                                    SystemColors::secondaryLabel(), Qt::ElideRight, "appDetail.bundleIdentifier")}) {
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        names->addWidget(line);
    }
    // The path is shortened in the middle so that both its start and the bundle's own name at its
    // end stay readable.
    names->addWidget(identityLine(app_.url.path, textFont(TextStyle::caption), SystemColors::tertiaryLabel(),
                                  Qt::ElideMiddle, "appDetail.path"));
    // The names take the spare width, which pushes both buttons to the right edge.
    row->addLayout(names, 1);

    auto* info = new CVButton({AppDetailText::transparencyHelp, "info.circle", true}, CVGhostIconButtonStyle(28));
    info->setObjectName(QStringLiteral("appDetail.transparency"));
    info->setToolTip(AppDetailText::transparencyHelp);
    connect(info, &QAbstractButton::clicked, this, [this] { model_.showSafetyInfo(); });
    row->addWidget(info);

    analyze_ = new CVButton({AppDetailText::analyze, "magnifyingglass", false}, CVPrimaryButtonStyle());
    analyze_->setObjectName(QStringLiteral("appDetail.analyze"));
    // The help depends on app_ alone, so it is set once here, while the enabled state is left to
    // refresh.
    analyze_->setToolTip(qs(AppDetailText::analyzeHelp(app_)));
    connect(analyze_, &QAbstractButton::clicked, this, [this] { model_.analyzeSelected(); });
    row->addWidget(analyze_);

    auto* card = new CVCard(20, 12, Material::regular, content);
    card->setObjectName(QStringLiteral("appDetail.header"));
    return card;
}

// Brings the pane in line with the model and can be called any number of times: what already fits
// is kept. The old content is deleted before the new is added, so lower_ does not hold both, and
// deleting a widget also takes it out of its layout.
void AppDetailView::refresh() {
    analyze_->setEnabled(AppDetailText::analyzeEnabled(app_, model_.isWorking()));
    const auto& snapshot = model_.snapshot();
    if (AppDetailText::showsFindings(snapshot, app_)) {
        if (emptyState_ != nullptr) {
            delete emptyState_;
            emptyState_ = nullptr;
        }
        // Created from the current snapshot and a copy of flows_, which is kept because the list
        // may be deleted and built again later.
        if (findings_ == nullptr) {
            findings_ = new FindingsView(model_, bridge_, *snapshot, true, flows_);
            lower_->addWidget(findings_);
            // A child added to a parent that is already visible starts hidden, so it is shown
            // explicitly.
            findings_->show();
        } else if (findings_->snapshot().id != snapshot->id) {
            findings_->setSnapshot(*snapshot);
        }
        return;
    }
    // The snapshot is gone or belongs to another application, so its findings must not stay under
    // this header.
    if (findings_ != nullptr) {
        delete findings_;
        findings_ = nullptr;
    }
    // The text follows from app_ alone, so an empty state that is already there needs no update.
    if (emptyState_ == nullptr) {
        const auto state = AppDetailText::emptyState(app_);
        emptyState_ = new PaneEmptyState(state.title, state.symbol, state.description);
        emptyState_->setObjectName(QStringLiteral("appDetail.emptyState"));
        // It stands at the top of the area below the header, not in its middle.
        lower_->addWidget(emptyState_, 0, Qt::AlignTop);
        emptyState_->show();
    }
}

// The colour is resolved from the palette at each paint, so a switch of appearance shows with the
// next repaint.
void AppDetailView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
