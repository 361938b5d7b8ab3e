#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QWidget>

namespace corvanta {

// The mark of a numbered step: the filled check mark when done, otherwise the step's number in a
// ring, drawn here so that any number reads. Sized like a symbol beside `textFont`.
class StepMark : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName)
public:
    StepMark(int number, bool done, AppearanceColor tint, const QFont& textFont, QWidget* parent = nullptr);

    // The symbol this mark stands for: "checkmark.circle.fill" or "<n>.circle".
    QString symbolName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    bool done_;
    AppearanceColor tint_;
    int side_;
};

}  // namespace corvanta
