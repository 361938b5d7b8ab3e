#include "app/views/detail/AppDetailView.h"

#include "app/shell/ModelChangeBridge.h"
#include "app/views/design/CVButton.h"
#include "app/views/design/CVCard.h"
#include "app/views/design/CVColors.h"
#include "app/views/design/ElidingLabel.h"
#include "app/views/design/PaneStates.h"
#include "app/views/design/SheetLayer.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/design/TintedLabel.h"
#include "app/views/detail/AppDetailText.h"
#include "app/views/detail/AppIconView.h"
#include "app/views/detail/TransparencySheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AppDetailView::AppDetailView(AppModel& model, ModelChangeBridge& bridge, InstalledApplication app,
                             FindingsView::ModelFlows flows, QWidget* parent)
    : QWidget(parent), model_(model), bridge_(bridge), app_(std::move(app)), flows_(std::move(flows)) {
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
    column->addLayout(lower_, 1);
    connect(&bridge_, &ModelChangeBridge::changed, this, &AppDetailView::refresh);
    refresh();
}

AppDetailView::~AppDetailView() { delete transparency_; }

QWidget* AppDetailView::buildHeader() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new AppIconView(64));

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = plainLabel(qs(app_.name), textFont(TextStyle::title2, QFont::Bold), SystemColors::primaryLabel());
    name->setObjectName(QStringLiteral("appDetail.name"));
    names->addWidget(name);
    auto* identifier = plainLabel(qs(AppDetailText::bundleIdentifierLine(app_)),
                                  monospacedTextFont(TextStyle::callout), SystemColors::secondaryLabel());
    identifier->setObjectName(QStringLiteral("appDetail.bundleIdentifier"));
    names->addWidget(identifier);
    auto* path = new ElidingLabel(qs(app_.url.path), textFont(TextStyle::caption), SystemColors::tertiaryLabel(),
                                  Qt::ElideMiddle);
    path->setObjectName(QStringLiteral("appDetail.path"));
    names->addWidget(path);
    row->addLayout(names, 1);

    auto* info = new CVButton({AppDetailText::transparencyHelp, "info.circle", true}, CVGhostIconButtonStyle(28));
    info->setObjectName(QStringLiteral("appDetail.transparency"));
    info->setToolTip(AppDetailText::transparencyHelp);
    connect(info, &QAbstractButton::clicked, this, &AppDetailView::showTransparency);
    row->addWidget(info);

    analyze_ = new CVButton({AppDetailText::analyze, "magnifyingglass", false}, CVPrimaryButtonStyle());
    analyze_->setObjectName(QStringLiteral("appDetail.analyze"));
    analyze_->setToolTip(qs(AppDetailText::analyzeHelp(app_)));
    connect(analyze_, &QAbstractButton::clicked, this, [this] { model_.analyzeSelected(); });
    row->addWidget(analyze_);

    auto* card = new CVCard(20, 12, Material::regular, content);
    card->setObjectName(QStringLiteral("appDetail.header"));
    return card;
}

void AppDetailView::refresh() {
    analyze_->setEnabled(AppDetailText::analyzeEnabled(app_, model_.isWorking()));
    const auto& snapshot = model_.snapshot();
    if (AppDetailText::showsFindings(snapshot, app_)) {
        if (emptyState_ != nullptr) {
            delete emptyState_;
            emptyState_ = nullptr;
        }
        if (findings_ == nullptr) {
            findings_ = new FindingsView(model_, bridge_, *snapshot, true, flows_);
            lower_->addWidget(findings_);
            findings_->show();
        } else if (findings_->snapshot().id != snapshot->id) {
            findings_->setSnapshot(*snapshot);
        }
        return;
    }
    if (findings_ != nullptr) {
        delete findings_;
        findings_ = nullptr;
    }
    if (emptyState_ == nullptr) {
        const auto state = AppDetailText::emptyState(app_);
        emptyState_ = new PaneEmptyState(state.title, state.symbol, state.description);
        emptyState_->setObjectName(QStringLiteral("appDetail.emptyState"));
        // It stands at the top of the area below the header, not in its middle.
        lower_->addWidget(emptyState_, 0, Qt::AlignTop);
        emptyState_->show();
    }
}

void AppDetailView::showTransparency() {
    if (transparency_ != nullptr) return;
    auto* sheet = new TransparencySheet(TransparencyContent::current(), [this] {
        if (transparency_ != nullptr) transparency_->dismiss();
    });
    transparency_ = new SheetLayer(window(), sheet, [this] { transparency_ = nullptr; });
    transparency_->setEscapeAction([this] { transparency_->dismiss(); });
}

void AppDetailView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
