#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace corvanta {

class SymbolButton;

// The search field above the sidebar list: a magnifying glass, a one-line field and, while there is
// text, a clear button. Typing, an accessibility client setting the value, and the clear button all
// report through `onEdited`; `setText` writes the field only when the value differs.
class SidebarSearchField : public QWidget {
    Q_OBJECT
public:
    explicit SidebarSearchField(std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);

    void setText(const QString& text);
    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    SymbolButton* clear_;
};

}  // namespace corvanta
