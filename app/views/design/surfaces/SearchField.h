#pragma once

#include <QWidget>

#include <functional>

class QFont;
class QHBoxLayout;
class QLineEdit;

namespace corvanta {

class SymbolButton;

// A magnifying glass, a frameless one-line field and, while there is text, a clear button, in one row
// whose margins, sizes, names and background each kind of search field sets. Every change of the text,
// typed, set by assistive technology or cleared, reports through `onEdited`.
class SearchField : public QWidget {
    Q_OBJECT
public:
    QLineEdit* field() const { return field_; }

protected:
    // `symbolFont` sizes the glass and the clear button, `textFont` the field.
    SearchField(const QFont& symbolFont, const QFont& textFont, std::function<void(const QString&)> onEdited,
                QWidget* parent);

    QHBoxLayout* row() const { return row_; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    SymbolButton* clearButton() const { return clear_; }

private:
    void keepFieldClear();

    QHBoxLayout* row_;
    QLineEdit* field_;
    SymbolButton* clear_;
};

}  // namespace corvanta
