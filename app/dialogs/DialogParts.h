#pragma once

#include "app/dialogs/CardText.h"
#include "app/dialogs/DialogButton.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/tokens/CVColors.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QBoxLayout;

namespace corvanta {

class CVButton;
class SymbolLabel;
class TintedLabel;

// A rounded rectangle filled with one colour behind its children.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(AppearanceColor fill, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppearanceColor fill_;
    qreal radius_;
};

// `color` at `opacity` in both appearances.
AppearanceColor faded(const AppearanceColor& color, qreal opacity);
AppearanceColor faded(const QColor& color, qreal opacity);

QString qs(const std::string& text);

QStringList qsList(const std::vector<std::string>& texts);

// A wrapping plain-text label in a font and tint.
TintedLabel* wrappingLabel(const std::string& text, const QFont& font, const AppearanceColor& tint,
                           Qt::Alignment alignment = Qt::AlignLeft);
// The same for a sentence that holds the names or paths `embedded`: laid out in the application's
// direction with each of them one isolated run (see SentenceText).
TintedLabel* wrappingSentence(const std::string& sentence, const std::vector<std::string>& embedded, const QFont& font,
                              const AppearanceColor& tint, Qt::Alignment alignment = Qt::AlignLeft);

// The dialog title (headline, centred) and message (callout, secondary, centred).
TintedLabel* dialogTitle(const std::string& text);
TintedLabel* dialogMessage(const std::string& text, const std::vector<std::string>& embedded = {});

// The full-width banner of a symbol and a caption on a tinted rounded background.
QWidget* dialogBanner(const std::string& symbol, const AppearanceColor& symbolTint, const std::string& text,
                      const AppearanceColor& fill);
QWidget* advisoryBanner(const std::string& text);
QWidget* setupErrorBanner(const std::string& text);

// A button as its description gives it, named `<prefix>.<action>`, its shortcut marked for the chrome.
CVButton* dialogButton(const DialogButton& button, const std::string& prefix, std::function<void()> action);

// Buttons side by side (4 extra above), centred unless `trailing` puts a spacer first.
QWidget* buttonRow(const std::vector<DialogButton>& buttons, const std::string& prefix,
                   const std::function<void(DialogAction)>& perform, bool trailing = false, int spacing = 12);

AppearanceColor markColor(MarkTint tint);
// A card's head symbol in a text style's size.
SymbolLabel* cardMark(const CardMark& mark, TextStyle style);
// A symbol followed by a title, as a label with an icon reads.
QWidget* symbolTitle(const std::string& symbol, const std::string& title, const QFont& font,
                     const AppearanceColor& tint);

}  // namespace corvanta
