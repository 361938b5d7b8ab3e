#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QWidget>

namespace corvanta {

// One line of text drawn exactly as given (never read as markup), elided where `mode` says when the
// line is narrower than the text. It can shrink to almost nothing, so long values never widen a layout.
class ElidingLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    ElidingLabel(QString text, const QFont& font, AppearanceColor tint, Qt::TextElideMode mode,
                 QWidget* parent = nullptr);

    void setText(QString text);
    QString text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    AppearanceColor tint_;
    Qt::TextElideMode mode_;
};

}  // namespace corvanta
