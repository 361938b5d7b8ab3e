#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace corvanta {

class CVButton;
class ModelChangeBridge;

// The uninstall history: one expandable row per record of the model's history, newest first,
// "Delete Entry" per record and "Clear History…", which opens the model's confirmation. A log
// viewer: deleting or clearing changes only the history file, through the model. It re-reads the
// model's history on every `changed()` of the bridge and rebuilds its rows when the list is another
// one; which rows are open is kept by record id.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    struct Flows {
        // Opens the system's Login Items settings; empty: the button does nothing.
        std::function<void()> openLoginItemsSettings;
    };

    HistoryView(AppModel& model, ModelChangeBridge& bridge, Flows flows = {}, QWidget* parent = nullptr);

    void setExpanded(const std::string& recordID, bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildRows();

    AppModel& model_;
    Flows flows_;
    std::shared_ptr<const std::vector<UninstallRecord>> shownRecords_;
    std::set<std::string> expanded_;
    CVButton* clear_;
    QStackedWidget* content_;
    QWidget* empty_;
    QWidget* unreadableBand_ = nullptr;
    QWidget* list_;
    QVBoxLayout* rows_;
};

}  // namespace corvanta
