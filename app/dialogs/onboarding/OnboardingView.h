#pragma once

#include "app/dialogs/settings/SettingsFlows.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace corvanta {

class CVButton;
class CappedHeightBox;
class FinderRightClickCard;

// The first-launch welcome: the promise in four guarantees and the Finder right-click card above,
// "Get Started" below. The upper part scrolls when it is taller than the screen allows.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    // Left of the screen's available height for the footer and the window around the sheet.
    static constexpr int upperAllowance = 150;

    // `maxUpperHeight`: a fixed cap for the upper part; nothing derives it from the screen.
    OnboardingView(FinderRightClickFlows finderRightClick, std::function<void()> onGetStarted,
                   std::optional<int> maxUpperHeight = std::nullopt, QWidget* parent = nullptr);

    CVButton& getStartedButton() const { return *getStarted_; }
    FinderRightClickCard& finderCard() const { return *card_; }
    int upperHeightLimit() const;
    bool upperScrolls() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildUpper();
    void fitUpper();
    void fitHeight();

    std::optional<int> maxUpperHeight_;
    CappedHeightBox* upper_ = nullptr;
    FinderRightClickCard* card_ = nullptr;
    CVButton* getStarted_ = nullptr;
};

// Grows the window of `host` once so that `sheet`, shown on `host`, fits in it (WelcomeWindowFit). It
// checks at the next turn of the event loop, then every 0.1 s while the window is not shown yet, at
// most 21 times in all; it never makes the window smaller.
class WelcomeWindowRoom : public QObject {
    Q_OBJECT
public:
    static constexpr int lastAttempt = 20;

    WelcomeWindowRoom(QWidget* host, QWidget* sheet);

private:
    void check(int attempt);

    QWidget* host_;
    QWidget* sheet_;
};

}  // namespace corvanta
