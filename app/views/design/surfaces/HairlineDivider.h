#pragma once

#include <QWidget>

namespace corvanta {

// A one-pixel divider across its width in the hairline colour of the current appearance.
class HairlineDivider : public QWidget {
    Q_OBJECT
public:
    explicit HairlineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
