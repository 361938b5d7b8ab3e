#pragma once

#include <QWidget>

#include <functional>

namespace corvanta {

// A modal sheet inside a window: a scrim over the whole host that takes every click, with the sheet
// centred near the top, that keeps the keyboard while it is up (ModalKeyboard). It follows the
// host's size and the sheet's. `dismiss` hides it, runs `onDismissed` and deletes it.
class SheetLayer : public QWidget {
    Q_OBJECT
public:
    SheetLayer(QWidget* host, QWidget* sheet, std::function<void()> onDismissed = {});

    QWidget* sheet() const { return sheet_; }
    void dismiss();
    // Escape anywhere in the window runs `action` while the sheet is up, before any layer beneath it.
    void setEscapeAction(std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSheet();

    QWidget* sheet_;
    std::function<void()> onDismissed_;
    std::function<void()> onEscape_;
};

}  // namespace corvanta
