#pragma once

#include <QString>

class QLayout;
class QWidget;

namespace corvanta {

// What a tool pane's header shows; the object names are `objectPrefix` + ".header", ".title", ".subtitle".
struct ToolPaneHeader {
    QString objectPrefix;
    QString title;
    QString subtitle;
    int padding = 0;               // on all four edges
    QWidget* trailing = nullptr;   // a control on the right of the texts, aligned with the title
    QLayout* below = nullptr;      // a row under the texts, 6 below them
};

// Title (title 2, bold) over a wrapping subtitle, with the optional control and row. The header
// takes over `trailing` and `below`.
QWidget* toolPaneHeader(const ToolPaneHeader& parts);

}  // namespace corvanta
