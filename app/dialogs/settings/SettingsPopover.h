#pragma once

#include "app/dialogs/settings/SettingsFlows.h"
#include "app/model/AppModel.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace corvanta {

class CVButton;
class CappedHeightBox;
class ModelChangeBridge;
class SettingsOnBadge;
class SwitchControl;

// The settings popover's content: the Finder right-click status, password-free removal, the watching
// switches with their notes, developer files, updates, safety and support. It keeps nothing but the
// Finder status it last saw; switches read the model and write through its setters; every control that
// leads elsewhere first closes the popover (the model's showingSettings). Opening it refreshes the
// statuses the system can change; so does each activation of the application while it lives. It
// draws no background of its own: its layer draws the panel.
class SettingsPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* leftoverCheckHelp =
        "Once a week, even while Corvanta is closed, look for leftovers from apps that aren\u2019t installed and "
        "send one notification when there are new ones. Clicking it opens Possible Orphans. It never ticks or "
        "removes anything. Adds a background login item (System Settings \u25B8 General \u25B8 Login Items & "
        "Extensions).";

    // `maxSectionsHeight`: a fixed cap for the sections' height; nothing derives it from the room.
    SettingsPopover(AppModel& model, ModelChangeBridge& bridge, SettingsFlows flows,
                    std::optional<int> maxSectionsHeight = std::nullopt, QWidget* parent = nullptr);

    std::optional<bool> finderEnabled() const { return finderEnabled_; }
    // The height the popover may take on screen; the in-window layer gives its room below the button.
    void setAvailableHeight(std::optional<int> height);
    int sectionsHeightLimit() const;
    bool sectionsScroll() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSections();
    QWidget* buildSetupSection();
    QWidget* buildWatchingSection();
    QWidget* buildAdvancedSection();
    QWidget* buildFooter();
    QWidget* buildSupportSection();
    QWidget* standardRow(const char* name, std::string_view symbol, const QString& title, const QString& subtitle,
                         const QString& help, SwitchControl*& control);
    // `switchOn` switches the login item on; the note's link runs it.
    QWidget* loginItemsNote(const char* name, const QString& help, int indent, std::function<void()> switchOn);
    QAbstractButton* linkButton(const char* name, const QString& text, const QString& help);
    // Closes the popover, then runs `action`.
    void leaveThen(std::function<void()> action);

    void refreshWhenOpened();
    void refreshWhenActivated();
    void refreshFinder();
    void refreshLoginItemsAndNotifications();
    void refresh();
    void fitSections();
    void fitHeight();

    AppModel& model_;
    SettingsFlows flows_;
    std::optional<int> maxSectionsHeight_;
    std::optional<int> availableHeight_;
    std::optional<bool> finderEnabled_;

    CappedHeightBox* sectionsBox_ = nullptr;
    SettingsOnBadge* finderOn_ = nullptr;
    QWidget* finderOff_ = nullptr;
    SettingsOnBadge* passwordFreeOn_ = nullptr;
    CVButton* passwordFreeButton_ = nullptr;
    QWidget* passwordFreeUnavailable_ = nullptr;
    QLabel* setupError_ = nullptr;
    SwitchControl* watch_ = nullptr;
    QCheckBox* watchWhileClosed_ = nullptr;
    QWidget* watchWhileClosedRow_ = nullptr;
    QWidget* agentNote_ = nullptr;
    SwitchControl* leftoverCheck_ = nullptr;
    QWidget* leftoverCheckNote_ = nullptr;
    QWidget* notificationsNote_ = nullptr;
    SwitchControl* developerFiles_ = nullptr;
};

}  // namespace corvanta
