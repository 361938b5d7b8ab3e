#pragma once

#include "platform/appearance/qt/Appearance.h"

#include <QObject>
#include <QPalette>

#include <functional>

namespace corvanta {

// The palette the platform gives the application. The design palette never hides it: it is set as
// every widget's palette, not as the application's, so the application palette stays the one the
// platform theme keeps (a theme such as qt6ct stops serving its palette to an application that sets its
// own). Needs a QGuiApplication.
QPalette platformPalette();

// Puts every widget (and tooltip) in the design palette of the appearance that `platform` suggests, or
// that CORVANTA_APPEARANCE forces, and re-polishes widgets that carry a style sheet, whose style keeps
// the colours it polished them with; has the style draw scroll bars in the design's colours (again
// after the platform set a style of its own); returns that appearance. The one way the application and every
// rendering of its views get their colours.
Appearance applyApplicationAppearance(const QPalette& platform = platformPalette());

// Keeps the application in the design palette for the life of the object: applies it once, and
// again whenever the platform's theme changes, in either direction. Gives the widgets the platform's
// palette back when destroyed.
class ApplicationAppearance : public QObject {
    Q_OBJECT
public:
    using PlatformPalette = std::function<QPalette()>;

    // `platform` is read at the start and after every theme change.
    explicit ApplicationAppearance(PlatformPalette platform = platformPalette, QObject* parent = nullptr);
    ~ApplicationAppearance() override;

    Appearance appearance() const { return appearance_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    PlatformPalette platform_;
    QPalette platformToolTips_;
    Appearance appearance_ = Appearance::light;
    bool applyQueued_ = false;
};

}  // namespace corvanta
