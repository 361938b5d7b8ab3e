#pragma once

#include "platform/appearance/qt/Appearance.h"

#include <QObject>
#include <QPalette>

#include <functional>

namespace corvanta {

// The palette the platform gives the application, read by setting the application's own palette
// back to it first. Needs a QApplication.
QPalette platformPalette();

// Puts the application (and its tooltips) in the design palette of the appearance that the
// platform's palette suggests, or that CORVANTA_APPEARANCE forces; returns that appearance.
// The one way the application and every rendering of its views get their colours.
Appearance applyApplicationAppearance(const QPalette& platform = platformPalette());

// Keeps the application in the design palette for the life of the object: applies it once, and
// again whenever the platform's theme changes. Gives the platform its palettes back when destroyed.
class ApplicationAppearance : public QObject {
    Q_OBJECT
public:
    using PlatformPalette = std::function<QPalette()>;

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
