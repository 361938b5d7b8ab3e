#pragma once

#include "app/views/design/buttons/ButtonPainting.h"
#include "app/views/findings/FindingsControls.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

class CVButton;
class TintedLabel;

// The quick-selection buttons, Clear, Reset…, the selection summary and Move to Trash, shown as
// `FindingsControls` says. Every button only calls its action.
class FindingsControlRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> selectSafe;
        std::function<void()> selectLikelySafe;
        std::function<void()> selectAll;
        std::function<void()> clear;
        std::function<void()> reset;
        std::function<void()> moveToTrash;
    };

    explicit FindingsControlRow(Actions actions, QWidget* parent = nullptr);

    void show(const FindingsControls& controls, const std::optional<std::string>& sizeLine);

private:
    CVButton* addButton(const char* objectName, ButtonLabel label, const std::function<void()>& action);

    Actions actions_;
    CVButton* selectSafe_;
    CVButton* selectLikelySafe_;
    CVButton* selectAll_;
    CVButton* clear_;
    CVButton* reset_;
    TintedLabel* count_;
    TintedLabel* sizeLine_;
    CVButton* moveToTrash_;
};

}  // namespace corvanta
