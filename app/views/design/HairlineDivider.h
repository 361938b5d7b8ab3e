#pragma once

#include <QWidget>

namespace corvanta {

// A one-pixel horizontal line in CV.hairline, as dividers between sections draw it.
class HairlineDivider : public QWidget {
    Q_OBJECT
public:
    explicit HairlineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
