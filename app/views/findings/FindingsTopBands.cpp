#include "app/views/findings/FindingsTopBands.h"

#include "app/views/design/CVBand.h"
#include "app/views/design/CVButton.h"
#include "app/views/design/CVColors.h"
#include "app/views/design/ElidingLabel.h"
#include "app/views/design/MetricChip.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/findings/FindingGroups.h"
#include "app/views/findings/FindingsBands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

AppearanceColor fixed(const QColor& colour) { return {colour, colour}; }

SymbolLabel* symbol(const std::string& name, TextStyle style, const AppearanceColor& tint) {
    auto* label = new SymbolLabel(name, textFont(style));
    label->setTint(tint);
    return label;
}

TintedLabel* wrapped(const char* text) {
    auto* label = plainLabel(text, textFont(TextStyle::caption), SystemColors::secondaryLabel());
    label->setWordWrap(true);
    return label;
}

QWidget* identitySummary(const AnalysisSnapshot& snapshot) {
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("findings.identity"));
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto& chip : FindingsBands::identityChips(snapshot)) {
        auto* widget = new MetricChip(qs(chip.text), chip.symbol);
        widget->setToolTip(qs(chip.tooltip));
        row->addWidget(widget);
    }
    row->addStretch(1);
    if (snapshot.isApplicationRunning) {
        auto* notice = new QWidget;
        notice->setObjectName(QStringLiteral("findings.quitNotice"));
        notice->setToolTip(FindingsBands::quitNoticeHelp);
        auto* line = new QHBoxLayout(notice);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(symbol("exclamationmark.triangle.fill", TextStyle::caption, CV::reviewWord()));
        line->addWidget(plainLabel(FindingsBands::quitNotice, textFont(TextStyle::caption, QFont::Medium),
                                   CV::reviewWord()));
        row->addWidget(notice);
    }
    return summary;
}

QWidget* runningBand(std::size_t count, const std::string& name) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(symbol("gearshape.2.fill", TextStyle::caption, fixed(CV::review())));
    auto* text = plainLabel(qs(FindingsBands::runningBandText(count, name)), textFont(TextStyle::caption),
                            SystemColors::primaryLabel());
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* band = new CVBand(CVBand::Kind::warning, content);
    band->setObjectName(QStringLiteral("findings.runningBand"));
    band->setToolTip(FindingsBands::runningBandHelp);
    return band;
}

// The copyable command on the raised surface.
class CommandBox : public QWidget {
public:
    explicit CommandBox(const std::string& command) {
        setObjectName(QStringLiteral("findings.brewCommand"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        auto* text = plainLabel(qs(command), monospacedTextFont(TextStyle::caption), SystemColors::primaryLabel());
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text);
        row->addStretch(1);
        auto* copy = new CVButton({FindingsBands::homebrewCopyHelp, "doc.on.doc", true}, CVGhostIconButtonStyle(24));
        copy->setObjectName(QStringLiteral("findings.copyBrewCommand"));
        copy->setToolTip(FindingsBands::homebrewCopyHelp);
        connect(copy, &QAbstractButton::clicked, this, [command] {
            QGuiApplication::clipboard()->setText(QString::fromStdString(command));
        });
        row->addWidget(copy);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, CV::surfaceRaised().resolved(appearanceFor(palette())));
    }
};

QWidget* homebrewBand(const std::string& command) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(symbol("shippingbox.and.arrow.backward", TextStyle::caption, SystemColors::secondaryLabel()));
    title->addWidget(plainLabel(FindingsBands::homebrewTitle, textFont(TextStyle::caption, QFont::DemiBold),
                                SystemColors::primaryLabel()));
    title->addStretch(1);
    column->addLayout(title);
    column->addWidget(wrapped(FindingsBands::homebrewExplanation));
    column->addWidget(new CommandBox(command));
    auto* band = new CVBand(CVBand::Kind::neutral, content);
    band->setObjectName(QStringLiteral("findings.homebrewBand"));
    band->setToolTip(FindingsBands::homebrewBandHelp);
    return band;
}

QWidget* componentsBand(const std::vector<FileFinding>& components) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol("gearshape.2", TextStyle::caption, SystemColors::secondaryLabel()));
    header->addWidget(plainLabel(FindingsBands::componentsTitle, textFont(TextStyle::caption, QFont::DemiBold),
                                 SystemColors::primaryLabel()));
    header->addWidget(plainLabel(qs(FindingsBands::componentsCount(components.size())), textFont(TextStyle::caption),
                                 SystemColors::secondaryLabel()));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(wrapped(FindingsBands::componentsDescription));
    for (const auto& component : components) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(symbol("gearshape.2", TextStyle::caption2, SystemColors::secondaryLabel()));
        line->addWidget(new ElidingLabel(qs(component.name()), textFont(TextStyle::caption),
                                         SystemColors::primaryLabel(), Qt::ElideMiddle),
                        1);
        line->addWidget(plainLabel(qs(std::string(toString(component.kind))), textFont(TextStyle::caption2),
                                   SystemColors::tertiaryLabel()));
        column->addLayout(line);
    }
    auto* band = new CVBand(CVBand::Kind::neutral, content);
    band->setObjectName(QStringLiteral("findings.componentsBand"));
    band->setToolTip(FindingsBands::componentsBandHelp);
    return band;
}

}  // namespace

FindingsTopBands::FindingsTopBands(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findings.topBands"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
}

void FindingsTopBands::show(const TopBandsInput& input) {
    if (shown_ == input) return;
    shown_ = input;
    rebuild();
}

void FindingsTopBands::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const TopBandsInput& input = *shown_;
    column->addWidget(identitySummary(input.snapshot));
    if (!input.runningBackgroundServiceIDs.empty())
        column->addWidget(runningBand(input.runningBackgroundServiceIDs.size(), input.snapshot.identity.name));
    if (input.homebrewCaskToken)
        if (const auto command = FindingsBands::brewUninstallCommand(*input.homebrewCaskToken))
            column->addWidget(homebrewBand(*command));
    if (input.showsBackgroundComponents) {
        const auto components = BackgroundComponents::sticky(input.snapshot.findings);
        if (!components.empty()) column->addWidget(componentsBand(components));
    }
}

}  // namespace corvanta
