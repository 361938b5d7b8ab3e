/*
 * Shows the model's working state and status sentence in a strip with a link button and a fixed
 * note. The constructor lays out the row and connects the bridge's change signal to refresh(),
 * which reads the model afresh each time, so the bar holds no copy of the state that could go
 * stale. The link button works in the other direction and asks the model to show its safety
 * information.
 */
#include "app/views/root/StatusBar.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/surfaces/BusyIndicator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace corvanta {

namespace {

// A plain button of a symbol and a caption, both secondary.
class CaptionLinkButton : public QAbstractButton {
public:
    // The button has no drawing of its own: its look and its size come from the two labels in its
    // layout. The title is also set as the button's text, which gives the label its words.
    CaptionLinkButton(const char* title, const char* symbol, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(QString::fromUtf8(title));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        const QFont font = textFont(TextStyle::caption);
        auto* icon = new SymbolLabel(symbol, font);
        icon->setTint(SystemColors::secondaryLabel());
        auto* label = plainLabel(text(), font, SystemColors::secondaryLabel());
        for (QWidget* part : {static_cast<QWidget*>(icon), static_cast<QWidget*>(label)}) {
            // Without this the labels would receive the mouse events lying over the button and
            // could keep clicks from reaching it.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(part);
        }
    }

protected:
    // QAbstractButton leaves this method pure virtual, so it must be defined. It stays empty
    // because the child labels paint themselves.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

StatusBar::StatusBar(AppModel& model, ModelChangeBridge& bridge, QWidget* parent)
    : QWidget(parent),
      model_(model),
      busy_(new BusyIndicator(this)),
      message_(new ElidingLabel({}, textFont(TextStyle::caption), SystemColors::secondaryLabel(), Qt::ElideRight)) {
    setObjectName(QStringLiteral("statusBar"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(8);
    busy_->setObjectName(QStringLiteral("statusBar.progress"));
    row->addWidget(busy_);
    message_->setObjectName(QStringLiteral("statusBar.message"));
    // The only item with a stretch: it takes all spare width, which pushes the link and the note
    // to the right edge, and it gives way by eliding when the window is narrow.
    row->addWidget(message_, 1);

    auto* howItDecides = new CaptionLinkButton(StatusBarText::howItDecides, "info.circle", this);
    howItDecides->setObjectName(QStringLiteral("statusBar.howItDecides"));
    howItDecides->setToolTip(QString::fromUtf8(StatusBarText::howItDecidesHelp));
    connect(howItDecides, &QAbstractButton::clicked, this, [this] { model_.showSafetyInfo(); });
    row->addWidget(howItDecides);

    auto* trashOnly = plainLabel(QString::fromUtf8(StatusBarText::trashOnly), textFont(TextStyle::caption),
                                 SystemColors::tertiaryLabel());
    trashOnly->setObjectName(QStringLiteral("statusBar.trashOnly"));
    trashOnly->setToolTip(QString::fromUtf8(StatusBarText::trashOnlyHelp));
    row->addWidget(trashOnly);

    connect(&bridge, &ModelChangeBridge::changed, this, &StatusBar::refresh);
    // The signal covers later changes only, so the first state is read here.
    refresh();
}

void StatusBar::refresh() {
    // A hidden widget takes no room in the layout, so the message moves to the left edge when work
    // ends.
    busy_->setVisible(model_.isWorking());
    const StatusLine& line = model_.statusLine();
    setSentence(*message_, line.message, line.names);
    // Built from the same message and names as the label, so a sentence cut off at the right can
    // still be read in full.
    message_->setToolTip(sentenceToolTip(line.message, line.names));
}

void StatusBar::paintEvent(QPaintEvent*) {
    // Looks up the material for the current palette at each paint, so no colour is stored that a
    // change of appearance would have to update.
    QPainter(this).fillRect(rect(), materialColor(Material::bar, appearanceFor(palette())));
}

}  // namespace corvanta
