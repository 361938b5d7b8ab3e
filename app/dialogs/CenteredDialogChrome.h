#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace corvanta {

// The frame of every dialog and card: a dimming scrim over the whole layer that takes every click,
// and a centred card that stacks the content rows, at most `cardMaximumWidth` wide unless a row
// cannot shrink to that. A click on the scrim runs `onScrimTap` (when
// given). Escape presses the card's enabled button marked with the cancel shortcut, Return the one
// marked with the default shortcut; a key without such a button does nothing.
class CenteredDialogChrome : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardMaximumWidth = 440;
    static constexpr int cardPadding = 24;
    static constexpr int rowSpacing = 16;
    static constexpr int outerPadding = 40;
    static constexpr qreal cornerRadius = 14;
    static constexpr qreal scrimOpacity = 0.28;

    explicit CenteredDialogChrome(std::function<void()> onScrimTap = {}, QWidget* parent = nullptr);

    QWidget& card() const { return *card_; }
    // The card's rows, top to bottom; add to it or clear it.
    QVBoxLayout& content() const { return *rows_; }
    // Removes and deletes every row.
    void clearContent();

    // The button that `key` (Qt::Key_Escape, Qt::Key_Return) presses now, if any.
    QAbstractButton* shortcutButton(int key) const;
    // Presses that button; false when the key is neither or no button carries it.
    bool pressShortcut(int key) const;
    // The button that takes the keyboard focus when the chrome is given it: the Return button, else
    // the Escape button (a dialog whose confirming button has no key starts on Cancel).
    QAbstractButton* defaultFocusButton() const;

    // From now on, clicks within the desktop's double-click interval of the chrome's appearance do
    // nothing, so the second click of the double click that raised it never acts on it.
    void ignoreClicksWhileAppearing();
    bool ignoresClicks() const;
    // Within the desktop's double-click interval of being shown: a tap on the scrim then does not
    // close any dialog.
    bool appearing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeCard();

    std::function<void()> onScrimTap_;
    QWidget* card_;
    QVBoxLayout* rows_;
    bool scrimPressed_ = false;
    bool guardsAppearance_ = false;
    QElapsedTimer shownFor_;
    QImage shadow_;
};

// Marks `button` as the one a key presses in its chrome.
void setDialogShortcut(QAbstractButton& button, int key);

}  // namespace corvanta
