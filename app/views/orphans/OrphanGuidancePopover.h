#pragma once

#include "kit/orphans/OrphanGuidance.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvanta {

class AnchoredPopover;

// How to read possible orphans: a heading, the explanation and, when there are any, the summary's
// points as bullets. The summary's counts and headline are not shown.
class OrphanGuidancePopover : public QWidget {
    Q_OBJECT
public:
    explicit OrphanGuidancePopover(std::optional<OrphanGuidanceSummary> summary, QWidget* parent = nullptr);

    void setSummary(std::optional<OrphanGuidanceSummary> summary);
    const std::optional<OrphanGuidanceSummary>& summary() const { return summary_; }

private:
    std::optional<OrphanGuidanceSummary> summary_;
    QWidget* points_ = nullptr;
};

// The information button of the orphans header; a click opens the guidance popover below it.
class OrphanGuidanceInfoButton : public QWidget {
    Q_OBJECT
public:
    explicit OrphanGuidanceInfoButton(std::optional<OrphanGuidanceSummary> summary, QWidget* parent = nullptr);
    // Closes the popover it opened: the popover lives on the window, which may outlast this button.
    ~OrphanGuidanceInfoButton() override;

    void setSummary(std::optional<OrphanGuidanceSummary> summary);
    bool isShowing() const { return popover_ != nullptr; }
    void showPopover();
    QWidget* popover() const;

private:
    std::optional<OrphanGuidanceSummary> summary_;
    QWidget* button_;
    AnchoredPopover* popover_ = nullptr;
};

}  // namespace corvanta
