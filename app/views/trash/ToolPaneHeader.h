#pragma once

#include <QWidget>

namespace corvanta {

// Title (title 2, bold) over a wrapping subtitle, padding 20, with an optional control on the right.
QWidget* toolPaneHeader(const QString& objectPrefix, const QString& title, const QString& subtitle,
                        QWidget* trailing = nullptr);

}  // namespace corvanta
