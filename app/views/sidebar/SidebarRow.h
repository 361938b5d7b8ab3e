#pragma once

#include <QAbstractButton>

namespace corvanta {

// One sidebar row: the whole width takes the click, the selected row draws the accent highlight.
// Assistive technologies see a single button, with the selected state when it is selected.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(QWidget* content, const QString& name, const QString& help, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    bool selected_ = false;
};

// Registers the rows' accessible interface; called once by the sidebar.
void installSidebarRowAccessibility();

}  // namespace corvanta
