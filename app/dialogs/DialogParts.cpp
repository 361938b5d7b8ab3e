/*
 * Builds the pieces that dialogs and cards are assembled from: labels, banners, buttons, button
 * rows and symbol marks. Text arrives as std::string and passes through `qs` on its way into Qt. A
 * row turns each button description into a widget with `dialogButton`, and a click travels back to
 * the caller's callback as the button's action. The outermost widget of each piece is returned
 * without a parent, so it belongs to the caller until a layout or parent takes it.
 */
#include "app/dialogs/DialogParts.h"

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/views/design/buttons/ButtonStyle.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

RoundedPanel::RoundedPanel(AppearanceColor fill, qreal radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius) {}

// The colour is resolved from the palette at every paint and never stored, so a repaint after a
// switch between light and dark picks the right variant.
void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, fill_.resolved(appearanceFor(palette())));
}

AppearanceColor faded(const AppearanceColor& color, qreal opacity) {
    return {withOpacity(color.light, opacity), withOpacity(color.dark, opacity)};
}

AppearanceColor faded(const QColor& color, qreal opacity) { return faded(AppearanceColor{color, color}, opacity); }

// Reads the bytes as UTF-8, which titles with characters such as "…" depend on.
QString qs(const std::string& text) { return QString::fromStdString(text); }

QStringList qsList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << qs(text);
    return list;
}

// `alignment` should carry only the horizontal part. Top alignment is always added, so the text
// starts at the upper edge when the layout gives the label more height than it needs.
TintedLabel* wrappingLabel(const std::string& text, const QFont& font, const AppearanceColor& tint,
                           Qt::Alignment alignment) {
    auto* label = plainLabel(qs(text), font, tint);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

TintedLabel* wrappingSentence(const std::string& sentence, const std::vector<std::string>& embedded, const QFont& font,
                              const AppearanceColor& tint, Qt::Alignment alignment) {
    // Starts empty because `setSentence` supplies the text once wrapping, font and alignment are
    // in place.
    auto* label = wrappingLabel({}, font, tint, alignment);
    setSentence(*label, qs(sentence), qsList(embedded));
    return label;
}

TintedLabel* dialogTitle(const std::string& text) {
    return wrappingLabel(text, textFont(TextStyle::headline), SystemColors::primaryLabel(), Qt::AlignHCenter);
}

TintedLabel* dialogMessage(const std::string& text, const std::vector<std::string>& embedded) {
    return wrappingSentence(text, embedded, textFont(TextStyle::callout), SystemColors::secondaryLabel(),
                            Qt::AlignHCenter);
}

QWidget* dialogBanner(const std::string& symbol, const AppearanceColor& symbolTint, const std::string& text,
                      const AppearanceColor& fill) {
    auto* banner = new RoundedPanel(fill, 8);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* mark = new SymbolLabel(symbol, textFont(TextStyle::caption));
    mark->setTint(symbolTint);
    row->addWidget(mark, 0, Qt::AlignTop);
    // The stretch of 1 against the symbol's 0 gives the text all the spare width to wrap in, while
    // the symbol stays level with the first line.
    row->addWidget(wrappingSentence(text, {}, textFont(TextStyle::caption), SystemColors::secondaryLabel()), 1);
    return banner;
}

QWidget* advisoryBanner(const std::string& text) {
    auto* banner = dialogBanner("lock.shield", SystemColors::secondaryLabel(), text,
                                faded(SystemColors::secondaryLabel(), 0.08));
    banner->setObjectName(QStringLiteral("dialog.advisory"));
    return banner;
}

QWidget* setupErrorBanner(const std::string& text) {
    auto* banner =
        dialogBanner("exclamationmark.triangle", SystemColors::orange(), text, faded(SystemColors::orange(), 0.1));
    banner->setObjectName(QStringLiteral("dialog.setupError"));
    return banner;
}

namespace {

ButtonStyle styleOf(DialogButtonStyle style) {
    switch (style) {
        case DialogButtonStyle::primary: return CVPrimaryButtonStyle();
        case DialogButtonStyle::destructive: return CVDestructiveButtonStyle();
        // Secondary shares the return below with values outside the enumerators, so the function
        // always yields a style.
        case DialogButtonStyle::secondary: break;
    }
    return CVSecondaryButtonStyle();
}

}  // namespace

CVButton* dialogButton(const DialogButton& description, const std::string& prefix, std::function<void()> action) {
    auto* button = new CVButton({qs(description.title), description.symbol}, styleOf(description.style));
    // With prefix "dialog.helperSetup" and action `dismiss` the name is
    // "dialog.helperSetup.dismiss". Two buttons with the same action and prefix get the same name.
    button->setObjectName(qs(prefix + "." + actionKey(description.action)));
    button->setToolTip(plainToolTip(qs(description.tooltip)));
    button->setEnabled(description.enabled);
    if (description.shortcut == DialogShortcut::cancelAction) setDialogShortcut(*button, Qt::Key_Escape);
    if (description.shortcut == DialogShortcut::defaultAction) setDialogShortcut(*button, Qt::Key_Return);
    // The button is also the context object, so the connection ends with it. Whatever `action`
    // captures by pointer or reference must stay valid until then.
    QObject::connect(button, &CVButton::clicked, button, std::move(action));
    return button;
}

QWidget* buttonRow(const std::vector<DialogButton>& buttons, const std::string& prefix,
                   const std::function<void(DialogAction)>& perform, bool trailing, int spacing) {
    auto* box = new QWidget;
    box->setObjectName(qs(prefix + ".buttons"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(spacing);
    // This stretch pushes the buttons to the trailing edge. Unless `trailing` is set, an equal
    // stretch after them balances it and centres the group.
    row->addStretch(1);
    for (const DialogButton& button : buttons) {
        // Each button keeps its own copy of `perform` and of the action, because the click comes
        // after this function has returned and its references may be gone.
        row->addWidget(dialogButton(button, prefix, [perform, action = button.action] { perform(action); }));
    }
    if (!trailing) row->addStretch(1);
    return box;
}

AppearanceColor markColor(MarkTint tint) {
    switch (tint) {
        case MarkTint::green: return SystemColors::green();
        case MarkTint::red: return SystemColors::red();
        case MarkTint::orange: return SystemColors::orange();
        // Review and accent use one colour for both appearances, so the same value fills the light
        // and the dark slot.
        case MarkTint::review: return {CV::review(), CV::review()};
        case MarkTint::accent: return {CV::accent(), CV::accent()};
        case MarkTint::secondary: break;
    }
    return SystemColors::secondaryLabel();
}

SymbolLabel* cardMark(const CardMark& mark, TextStyle style) {
    auto* symbol = new SymbolLabel(mark.symbol, textFont(style));
    symbol->setTint(markColor(mark.tint));
    return symbol;
}

// Symbol and title get the same font and tint so that they read as one label.
QWidget* symbolTitle(const std::string& symbol, const std::string& title, const QFont& font,
                     const AppearanceColor& tint) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* mark = new SymbolLabel(symbol, font);
    mark->setTint(tint);
    row->addWidget(mark);
    row->addWidget(plainLabel(qs(title), font, tint));
    // Takes up the spare width, which keeps the title next to its symbol when the box is
    // stretched.
    row->addStretch(1);
    return box;
}

}  // namespace corvanta
