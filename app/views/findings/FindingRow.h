#pragma once

#include "kit/records/FileFinding.h"

#include <QWidget>

#include <functional>

namespace corvanta {

class SymbolButton;

// One finding: tick box, kind, name and location, size, badges and confidence, expanding to the
// evidence behind the match. It changes nothing itself: ticking calls `onToggle`, turning off calls
// `onTurnOff` (offered only when given), expanding calls `onExpandedChanged`. Values show literally.
class FindingRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onToggle;
        std::function<void()> onTurnOff;  // empty: no turn-off button
        std::function<void(bool)> onExpandedChanged;
    };

    FindingRow(FileFinding finding, bool isSelected, bool isExpanded, Actions actions, QWidget* parent = nullptr);

    const FileFinding& finding() const { return finding_; }
    bool isSelected() const { return isSelected_; }
    bool isExpanded() const { return evidence_ != nullptr && !evidence_->isHidden(); }
    bool isHovering() const { return hovering_; }
    void setSelected(bool isSelected);
    void setExpanded(bool isExpanded);
    // The default accessibility action: toggles a tickable row, does nothing otherwise.
    void triggerDefaultAction();

    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildLine();
    QWidget* buildEvidence() const;
    void showSelection();

    FileFinding finding_;
    bool isSelected_;
    bool hovering_ = false;
    Actions actions_;
    SymbolButton* tick_ = nullptr;
    QWidget* evidence_ = nullptr;
};

}  // namespace corvanta
