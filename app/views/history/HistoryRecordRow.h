#pragma once

#include "kit/records/UninstallRecord.h"

#include <QWidget>

#include <functional>

class QAction;

namespace corvanta {

class DisclosureChevron;

// The actions of a record row's context menu: "Delete Entry", which calls `deleteEntry` at once.
QList<QAction*> historyRowActions(QObject* owner, std::function<void()> deleteEntry);

// One record of the uninstall history: a disclosure row (name, date, "s/t moved") that opens onto
// the record's service lines, Trash-operation lines and rescan lines. Its only state is whether it
// is open; every action goes out through the callbacks. The lines are made when the row first
// opens, from the record `shown` gives then (none: the row is being replaced): a record of a
// hundred thousand items costs a closed row nothing.
class HistoryRecordRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool expanded)> expandedChanged;
        std::function<void()> deleteEntry;
        std::function<void()> openLoginItems;
    };

    HistoryRecordRow(const UninstallRecord& record, std::function<const UninstallRecord*()> shown, bool expanded,
                     Actions actions, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // The context menu's actions, owned by the row.
    const QList<QAction*>& contextActions() const { return contextActions_; }

private:
    QWidget* buildLabel(const UninstallRecord& record);
    QWidget* buildDetails(const UninstallRecord& record);
    void showDetails(bool expanded);

    std::function<const UninstallRecord*()> shown_;
    Actions actions_;
    bool expanded_ = false;
    QWidget* details_ = nullptr;
    DisclosureChevron* chevron_;
    QList<QAction*> contextActions_;
};

}  // namespace corvanta
