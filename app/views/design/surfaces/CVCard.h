#pragma once

#include "app/views/design/tokens/Materials.h"

#include <QWidget>

namespace corvanta {

// A padded panel around a caller's content: the material in a rounded rectangle of `radius`, edged
// inside with a 1-pixel CV.hairline. The card takes ownership of the content.
class CVCard : public QWidget {
    Q_OBJECT
public:
    CVCard(qreal padding, qreal radius, Material material, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    Material material_;
    QWidget* content_;
};

}  // namespace corvanta
