#pragma once

#include "app/dialogs/DialogFlows.h"
#include "app/dialogs/settings/SettingsFlows.h"
#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"
#include "app/views/history/HistoryView.h"
#include "app/views/design/surfaces/OverlayHost.h"
#include "app/views/root/RootText.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/sidebar/SidebarItem.h"
#include "app/views/trash/LeftoversView.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QSplitter;
class QVBoxLayout;

namespace corvanta {

class CVButton;
class FirstClickCatcher;
class DropHighlight;
class ModelChangeBridge;
class SidebarView;
class SidebarWidthKeeper;
class StatusBar;

// The whole content of the main window: toolbar, sidebar and detail pane side by side, the status
// bar, the window-wide drop target and the in-window layers. It chooses what to show; every action
// calls a model operation or sets a model flag.
class RootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarMinimumWidth = 230;
    static constexpr int sidebarIdealWidth = 260;
    static constexpr int sidebarMaximumWidth = 300;
    static constexpr int detailMinimumWidth = 420;
    static constexpr int toolbarHeight = 52;

    // Builds a layer's content; `close` closes it (for a dialog: clears the flag that shows it).
    using LayerFactory = std::function<QWidget*(std::function<void()> close)>;

    struct Flows {
        SidebarFlows sidebar;  // also the Rescan actions of the tool sections
        HistoryView::Flows history;
        // Layers that other views provide: the notice and the dialogs.
        std::map<OverlayHost::Layer, LayerFactory> layers;
        // What the built-in dialogs and notice cards call (absent: the model's own operations); a
        // layer without a factory shows them.
        std::optional<DialogFlows> dialogs;

        // The settings popover's and the onboarding's services.
        SettingsFlows settings;
    };

    RootView(AppModel& model, ModelChangeBridge& bridge, Flows flows = {}, QWidget* parent = nullptr);

    std::optional<RootText::Rescan> currentRescan() const;
    void rescan();
    // Reviews the first URL of a drop when it is a local file; false when the drop is refused.
    bool handleDrop(const QList<QUrl>& urls);

    OverlayHost& overlays() { return overlays_; }
    SidebarView& sidebar() const { return *sidebar_; }
    AppIconLoader& icons() { return icons_; }
    QSplitter& split() const { return *split_; }
    SidebarWidthKeeper& sidebarWidth() const { return *widthKeeper_; }
    QWidget* detail() const { return detail_; }
    // The 1-second tick of the password-free setup dialog; exists only while that dialog is pending.
    QTimer* helperSetupTick() const { return helperSetupTick_; }
    // The catchers that let the first click on an inactive window act on Rescan and Settings.
    FirstClickCatcher& rescanCatcher() const { return *rescanCatcher_; }
    FirstClickCatcher& settingsCatcher() const { return *settingsCatcher_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildEmptyState() const;
    FindingsView::ModelFlows findingsFlows() const;
    QWidget* buildPlaceholder(AppModel::Section section) const;
    void refresh();
    void refreshDetail();
    // Puts the keyboard on the detail pane's first control (the pane itself when it has none).
    void focusContent();
    void refreshLayers();
    void refreshNotice();
    void refreshHelperSetupTick();
    void setDropTargeted(bool targeted);
    void presentOnboardingOnce();
    QWidget* buildSettingsLayer(std::function<void()> close);

    AppModel& model_;
    ModelChangeBridge& bridge_;
    Flows flows_;
    OverlayHost overlays_;
    CVButton* rescan_ = nullptr;
    CVButton* settings_ = nullptr;
    FirstClickCatcher* rescanCatcher_ = nullptr;
    FirstClickCatcher* settingsCatcher_ = nullptr;
    AppIconLoader icons_;
    SidebarView* sidebar_ = nullptr;
    QSplitter* split_ = nullptr;
    SidebarWidthKeeper* widthKeeper_ = nullptr;
    QVBoxLayout* detailColumn_ = nullptr;
    QWidget* detail_ = nullptr;
    std::optional<std::pair<AppModel::Section, std::optional<FileURL>>> shownDetail_;
    DropHighlight* dropHighlight_ = nullptr;
    QPointer<QTimer> helperSetupTick_;
    bool onboardingChecked_ = false;
};

}  // namespace corvanta
