#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QWidget>

#include <string>

namespace corvanta {

// A capsule with an optional symbol and a short text: white on the solid tint when filled, else the
// tint on a pale tint with a faint tinted edge. The text is drawn as it is.
class CVBadge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QString symbolName READ symbolName)
public:
    CVBadge(QString text, AppearanceColor tint, std::string systemImage = {}, bool filled = false,
            QWidget* parent = nullptr);

    void setContent(QString text, AppearanceColor tint, std::string systemImage);
    QString text() const { return text_; }
    QString symbolName() const { return QString::fromStdString(systemImage_); }
    bool isFilled() const { return filled_; }
    const AppearanceColor& tint() const { return tint_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    AppearanceColor tint_;
    std::string systemImage_;
    bool filled_;
};

}  // namespace corvanta
