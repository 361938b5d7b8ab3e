#pragma once

#include "app/views/design/surfaces/SearchField.h"

namespace corvanta {

// The search field above the sidebar list; `setText` writes the field only when the value differs.
class SidebarSearchField : public SearchField {
    Q_OBJECT
public:
    explicit SidebarSearchField(std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);

    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
