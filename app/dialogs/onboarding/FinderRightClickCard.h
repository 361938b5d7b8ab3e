#pragma once

#include "app/dialogs/settings/SettingsFlows.h"

#include <QWidget>

#include <optional>

namespace corvanta {

class CVButton;

// Explains Finder's right-click item and shows whether it is on; while it is not known to be on, it
// offers the place to switch it on with instructions. It asks for the status each time it comes on
// screen, each time the application becomes active, and after sending the user to switch it on.
class FinderRightClickCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* instruction =
        "In System Settings, scroll to **Extensions** at the bottom, click {info.circle} next to **Corvanta**, then "
        "turn on the switch in the sheet that opens.";

    explicit FinderRightClickCard(FinderRightClickFlows flows, QWidget* parent = nullptr);

    std::optional<bool> isEnabled() const { return isEnabled_; }
    void checkStatus();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void present(std::optional<bool> enabled);

    FinderRightClickFlows flows_;
    std::optional<bool> isEnabled_;
    QWidget* onLabel_;
    CVButton* openButton_;
    QWidget* instruction_;
};

}  // namespace corvanta
