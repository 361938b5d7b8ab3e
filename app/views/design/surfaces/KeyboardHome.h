#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace corvanta {

// Keeps the keyboard of a window on a control the user can see and use. When the focused control is
// rebuilt, hidden, disabled or deleted, the focus moves once the window has taken the change in:
// to where the layer put it itself, if that is in the same part of the layer; else to the control
// rebuilt under the same name; else to the first control of the nearest part of the layer still
// shown; else to the layer's own first control, or to the content when that layer closed. While
// every control there is disabled, the keyboard waits for the first that becomes usable. A focus
// moved on purpose before the control went is left where it was put.
class KeyboardHome : public QObject {
public:
    // `host` holds the content and the layers; `topLayer` answers the open layer nearest the user
    // (nullptr: none); `focusHome` gives the keyboard to that layer, or to the content when none is open.
    KeyboardHome(QWidget* host, std::function<QWidget*()> topLayer, std::function<void()> focusHome);

    // Looks again once pending events have run: after the window was activated, for instance.
    void checkSoon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The focused control and what is needed to find what stands in its place later.
    struct Remembered {
        const QWidget* address = nullptr;  // compared only: the control may be gone
        QPointer<QWidget> control;
        QString name;
        int sameNamedBefore = 0;  // controls of that name before it, in the host
        std::vector<QPointer<QWidget>> ancestors;  // nearest first, the host last
    };

    void focusChanged(QWidget* old, QWidget* now);
    void remember(QWidget* focused);
    bool lost() const;
    void check();
    void stopWaiting();
    void rehome();
    QWidget* home() const;
    QWidget* nearestShownPart(const QWidget& home) const;
    QWidget* rebuilt(QWidget& part) const;

    QWidget* host_;
    std::function<QWidget*()> topLayer_;
    std::function<void()> focusHome_;
    Remembered remembered_;
    bool checkPosted_ = false;
    bool judgingLoss_ = false;  // the remembered control went; what takes the focus meanwhile is not remembered
    bool waitingForControl_ = false;
};

}  // namespace corvanta
