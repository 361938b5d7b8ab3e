#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QWidget>

namespace corvanta {

// A borderless capsule with a short count ("2 removed") in caption 2 bold: the text in `textTint` on
// `fillTint` at opacity 0.12.
class CountChip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    CountChip(AppearanceColor textTint, AppearanceColor fillTint, QWidget* parent = nullptr);

    void setText(QString text);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    AppearanceColor textTint_;
    AppearanceColor fillTint_;
};

}  // namespace corvanta
