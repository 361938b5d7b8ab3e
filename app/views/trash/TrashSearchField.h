#pragma once

#include "app/views/design/surfaces/SearchField.h"

namespace corvanta {

// The Trash manager's search field: a small field ("trash.search") on a faint capsule.
class TrashSearchField : public SearchField {
    Q_OBJECT
public:
    explicit TrashSearchField(std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
