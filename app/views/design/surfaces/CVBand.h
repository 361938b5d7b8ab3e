#pragma once

#include <QWidget>

namespace corvanta {

// A full-width banner around a caller's content on the thin material, edged with a hairline in a
// rounded rectangle; the warning form has an accent bar along its left edge. Takes ownership of the content.
class CVBand : public QWidget {
    Q_OBJECT
public:
    enum class Kind { warning, neutral };

    CVBand(Kind kind, QWidget* content, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QWidget* content_;
};

}  // namespace corvanta
