#pragma once

#include <QWidget>

#include <string>

namespace corvanta {

class TintedLabel;

// Which of its three states a tool pane shows.
enum class PaneContent { progress, findings, empty };

// What a tool pane shows when it has nothing to list: a large symbol, a title and a description,
// centred in all the space it is given.
class PaneEmptyState : public QWidget {
    Q_OBJECT
public:
    PaneEmptyState(const std::string& title, const std::string& symbol, const std::string& description,
                   QWidget* parent = nullptr);
};

// A running operation's indicator with its label below, centred in all the space it is given.
class PaneProgress : public QWidget {
    Q_OBJECT
public:
    explicit PaneProgress(const std::string& label, QWidget* parent = nullptr);

    void setLabel(const std::string& label);

private:
    TintedLabel* label_;
};

}  // namespace corvanta
