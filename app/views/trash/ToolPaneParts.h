#pragma once

#include <QWidget>

#include <string>

namespace corvanta {

// The pieces every tool pane of the detail area is built from.

// Title (title 2, bold) over a wrapping subtitle, padding 20, with an optional control on the right.
QWidget* toolPaneHeader(const QString& objectPrefix, const QString& title, const QString& subtitle,
                        QWidget* trailing = nullptr);

// A one-pixel hairline across the pane.
class HairlineDivider : public QWidget {
    Q_OBJECT
public:
    explicit HairlineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The platform's content-unavailable view: a large symbol, a title and a description, centred.
QWidget* contentUnavailable(const QString& objectName, const QString& title, const std::string& symbol,
                            const QString& description);

// A progress indicator with its label, centred in the area.
QWidget* labelledProgress(const QString& objectName, const QString& label);

}  // namespace corvanta
