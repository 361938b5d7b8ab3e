#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace corvanta {

class SymbolButton;

// The Trash manager's search field: a magnifying glass, a small one-line field ("trash.search") and,
// while there is text, a clear button, on a faint capsule. Every change of the text, typed, set by
// assistive technology or cleared, reports through `onEdited`.
class TrashSearchField : public QWidget {
    Q_OBJECT
public:
    explicit TrashSearchField(std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    SymbolButton* clear_;
};

}  // namespace corvanta
