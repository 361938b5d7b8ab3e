/*
 * Builds the column of bands that sums up an analysis: identity chips, a warning about running
 * services, a Homebrew hint and a list of background components. The input is a plain value; show
 * compares it with the last one and rebuilds the whole column only when they differ. Free
 * functions each turn part of the input into a widget, created without a parent and owned once it
 * joins a layout or band. Bands with nothing to say are left out rather than hidden.
 */
#include "app/views/findings/FindingsTopBands.h"

#include "app/views/design/text/SentenceText.h"

#include "app/views/design/surfaces/CVBand.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/MetricChip.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "platform/symbols/qt/SymbolFont.h"
#include "app/views/findings/FindingGroups.h"
#include "app/views/findings/FindingsBands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Wraps a plain colour where one that varies with the appearance is expected, by using it for
// both.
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

QWidget* identitySummary(const TopBandsInput& input) {
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("findings.identity"));
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto& chip : FindingsBands::identityChips(input.identity, input.findingCount)) {
        auto* widget = new MetricChip(qs(chip.text), chip.symbol);
        widget->setToolTip(sentenceToolTip(chip.tooltip, {chip.text}));
        row->addWidget(widget);
    }
    // The stretch keeps the chips together on the left and pushes the notice, when there is one,
    // to the far end of the row.
    row->addStretch(1);
    if (input.isApplicationRunning) {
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
    auto* text = plainLabel({}, textFont(TextStyle::caption), SystemColors::primaryLabel());
    setSentence(*text, qs(FindingsBands::runningBandText(count, name)), {qs(name)});
    text->setWordWrap(true);
    // The stretch factor gives the text all the width the symbol leaves, so it wraps at the band's
    // edge and not earlier.
    row->addWidget(text, 1);
    auto* band = new CVBand(CVBand::Kind::warning, content);
    band->setObjectName(QStringLiteral("findings.runningBand"));
    band->setToolTip(FindingsBands::runningBandHelp);
    return band;
}

// The copyable command on the raised surface.
class CommandBox : public QWidget {
public:
    // The command is shown in either case; copyable decides only whether the button works and
    // which tooltip explains it.
    CommandBox(const std::string& command, bool copyable) {
        setObjectName(QStringLiteral("findings.brewCommand"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        auto* text = plainLabel(qs(command), monospacedTextFont(TextStyle::caption), SystemColors::primaryLabel());
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A token of any length is cut at the band's edge rather than widening the pane.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setMinimumWidth(1);
        // The label may be cut when the pane is narrow, so the tooltip carries the whole command.
        text->setToolTip(plainToolTip(qs(command)));
        row->addWidget(text, 1);
        auto* copy = new CVButton({FindingsBands::homebrewCopyHelp, "doc.on.doc", true}, CVGhostIconButtonStyle(24));
        copy->setObjectName(QStringLiteral("findings.copyBrewCommand"));
        copy->setEnabled(copyable);
        copy->setToolTip(copyable ? FindingsBands::homebrewCopyHelp : FindingsBands::homebrewCopyUnavailableHelp);
        // The command is captured by value, because a click comes long after the constructor's
        // argument is gone.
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
        // The box paints its own rounded background beneath the label and button, resolving the
        // colour on each paint so that it follows the palette.
        painter.fillPath(shape, CV::surfaceRaised().resolved(appearanceFor(palette())));
    }
};

// The band's component lines (symbol, file name, kind), painted as one widget so that an analysis with
// hundreds of components does not build hundreds of rows.
class ComponentLines : public QWidget {
public:
    explicit ComponentLines(const std::vector<FileFinding>& components) {
        setObjectName(QStringLiteral("findings.componentLines"));
        for (const auto& component : components)
            lines_.push_back({qs(component.name()), qs(std::string(toString(component.kind)))});
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The widget has no children from which a layout could learn its size, so the height is
        // fixed from the number of lines. The lines are set once here and do not change later.
        setFixedHeight(heightOf(lines_.size()));
        QStringList shown;
        for (const auto& [name, kind] : lines_) shown << name + QStringLiteral(" — ") + kind;
        // Painted text cannot be read from child labels, so it is also kept as a property, one
        // line per component in the painted order.
        setProperty("text", shown.join(QLatin1Char('\n')));
    }

    static constexpr std::size_t linesShownAtOnce = 8;
    // Counts one gap fewer than lines: at a line height of 15, eight lines take 8 * 15 + 7 * 8 =
    // 176. The max keeps zero lines at 0 instead of -8.
    static int heightOf(std::size_t lineCount) {
        return int(lineCount) * lineHeight() + std::max(0, int(lineCount) - 1) * spacing;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const Appearance appearance = appearanceFor(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont symbolFont = symbolFontFor(textFont(TextStyle::caption2));
        const QFont nameFont = textFont(TextStyle::caption);
        const QFont kindFont = textFont(TextStyle::caption2);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics kindMetrics(kindFont);
        const QString glyph = symbolText("gearshape.2");
        const int glyphWidth = QFontMetrics(symbolFont).horizontalAdvance(glyph);
        const int rowHeight = lineHeight();
        // Beyond a handful the lines scroll: only those from the first exposed one on are looked at.
        const int exposedTop = std::max(0, event->rect().top());
        // The division jumps straight to the line at the exposed top. With a row height of 15 and
        // a spacing of 8 each line takes 23, so an exposed top of 50 starts at index 2, whose top
        // is 46.
        for (std::size_t index = std::size_t(exposedTop / (rowHeight + spacing)); index < lines_.size(); ++index) {
            const QRect line(0, int(index) * (rowHeight + spacing), width(), rowHeight);
            // Tops grow with the index, so the first line below the exposed area ends the loop.
            if (line.top() > event->rect().bottom()) break;
            // The exposed top can fall in the gap under the starting line: at 40 the division
            // gives index 1, which covers 23 to 37 and needs no painting.
            if (!line.intersects(event->rect())) continue;
            const auto& [name, kind] = lines_[index];
            painter.setFont(symbolFont);
            painter.setPen(SystemColors::secondaryLabel().resolved(appearance));
            painter.drawText(QRect(line.left(), line.top(), glyphWidth, line.height()), Qt::AlignCenter, glyph);
            const int kindWidth = kindMetrics.horizontalAdvance(kind);
            const int nameLeft = glyphWidth + spacing;
            // The kind is measured first and keeps its full width, and the name gets what is left.
            // At a width of 300 with a glyph of 12 and a kind of 60, the name starts at 20 and may
            // use 300 - 20 - 60 - 16 = 204. A very narrow widget gives 0 and not a negative width.
            const int nameWidth = std::max(0, width() - nameLeft - kindWidth - 2 * spacing);
            painter.setFont(nameFont);
            painter.setPen(SystemColors::primaryLabel().resolved(appearance));
            const QString shownName = nameMetrics.elidedText(name, Qt::ElideMiddle, nameWidth);
            painter.drawText(QRect(nameLeft, line.top(), nameWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             shownName);
            painter.setFont(kindFont);
            painter.setPen(SystemColors::tertiaryLabel().resolved(appearance));
            // The kind follows the name as shown, after shortening, and is not aligned to the
            // right edge. With the numbers above it starts at 232 at the latest and ends at 292,
            // inside the 300.
            const int nameEnd = nameLeft + nameMetrics.horizontalAdvance(shownName) + spacing;
            painter.drawText(QRect(nameEnd, line.top(), kindWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             kind);
        }
    }

private:
    // Serves both as the gap between lines and as the gap between glyph, name and kind, so
    // changing it also changes the height of the widget.
    static constexpr int spacing = 8;
    static int lineHeight() {
        // The taller of the two fonts sets the line height, so neither glyph nor name is clipped.
        // heightOf and paintEvent both use it, which keeps the fixed height and the painted lines
        // in step.
        return std::max(QFontMetrics(textFont(TextStyle::caption)).height(),
                        QFontMetrics(symbolFontFor(textFont(TextStyle::caption2))).height());
    }

    std::vector<std::pair<QString, QString>> lines_;
};

QWidget* homebrewBand(const std::string& token) {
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
    column->addWidget(new CommandBox(FindingsBands::brewUninstallCommand(token), FindingsBands::offersBrewCommand(token)));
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
    auto* lines = new ComponentLines(components);
    // Exactly eight components still go straight into the band; the ninth brings in the scroll
    // area.
    if (components.size() <= ComponentLines::linesShownAtOnce) {
        column->addWidget(lines);
    } else {
        // Beyond a handful the lines scroll inside the band, so the list below keeps its room.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("findings.componentScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the lines take the width of the scroll area, so names are shortened to fit the
        // pane. The fixed height of the lines is kept, and that is what makes them scroll.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(lines);
        scroll->viewport()->setAutoFillBackground(false);
        // Eight lines and the seven gaps between them fit exactly, so the ninth line starts just
        // out of view.
        scroll->setFixedHeight(ComponentLines::heightOf(ComponentLines::linesShownAtOnce));
        column->addWidget(scroll);
    }
    auto* band = new CVBand(CVBand::Kind::neutral, content);
    band->setObjectName(QStringLiteral("findings.componentsBand"));
    band->setToolTip(FindingsBands::componentsBandHelp);
    return band;
}

}  // namespace

TopBandsInput TopBandsInput::of(const AnalysisSnapshot& snapshot, bool showsBackgroundComponents,
                                std::vector<std::string> runningBackgroundServiceIDs,
                                std::optional<std::string> homebrewCaskToken) {
    // The values are matched by position, so their order has to follow the fields of
    // TopBandsInput. When background components are not wanted the list stays empty, which is what
    // makes rebuild leave out their band.
    return {snapshot.identity,
            snapshot.findings.size(),
            snapshot.isApplicationRunning,
            showsBackgroundComponents ? BackgroundComponents::sticky(snapshot.findings) : std::vector<FileFinding>{},
            std::move(runningBackgroundServiceIDs),
            std::move(homebrewCaskToken)};
}

FindingsTopBands::FindingsTopBands(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findings.topBands"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
}

void FindingsTopBands::show(const TopBandsInput& input) {
    // An equal input keeps the existing widgets, and with them the scroll position of a long
    // component list. Before the first call shown_ is empty and equals no input, so that call
    // always builds.
    if (shown_ == input) return;
    shown_ = input;
    rebuild();
}

// Needs shown_ to hold a value, which show stores just before the call.
void FindingsTopBands::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt hands over the layout item but does not delete the widget in it, so both are deleted
    // here. The loop ends when the column is empty and takeAt returns null.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const TopBandsInput& input = *shown_;
    // The identity summary is there for every input, and the bands below it follow in a fixed
    // order whichever of them are present.
    column->addWidget(identitySummary(input));
    if (!input.runningBackgroundServiceIDs.empty())
        column->addWidget(runningBand(input.runningBackgroundServiceIDs.size(), input.identity.name));
    // Only a missing token hides this band. A token whose command is not offered for copying still
    // gets the band, with its copy button disabled.
    if (input.homebrewCaskToken) column->addWidget(homebrewBand(*input.homebrewCaskToken));
    if (!input.backgroundComponents.empty()) column->addWidget(componentsBand(input.backgroundComponents));
}

}  // namespace corvanta
