#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

namespace corvanta {

class ElidingLabel;
class ModelChangeBridge;

namespace StatusBarText {
inline constexpr const char* howItDecides = "How it decides";
inline constexpr const char* howItDecidesHelp = "How Corvanta decides what's safe to remove.";
inline constexpr const char* trashOnly = "Trash only • no automatic deletion";
inline constexpr const char* trashOnlyHelp = "Corvanta only moves explicitly selected items to the macOS Trash.";
}  // namespace StatusBarText

// The strip along the bottom of the main window: a busy indicator while the model works, the status
// sentence on one line (whole as tooltip), "How it decides", which opens the model's transparency sheet, and the
// Trash-only note.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 30;
    static constexpr int padding = 14;

    StatusBar(AppModel& model, ModelChangeBridge& bridge, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    QWidget* busy_;
    ElidingLabel* message_;
};

}  // namespace corvanta
