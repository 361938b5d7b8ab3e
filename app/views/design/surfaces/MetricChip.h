#pragma once

#include <QWidget>

#include <string>

namespace corvanta {

// A compact pill of a symbol and a short fact, on one line; narrower than its text, it elides the end.
// A tooltip set on the chip covers all of it.
class MetricChip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QString symbolName READ symbolName)
public:
    MetricChip(QString text, std::string systemImage, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QString symbolName() const { return QString::fromStdString(systemImage_); }
    // The text as drawn at the chip's current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal textRoom() const;

    QString text_;
    std::string systemImage_;
};

}  // namespace corvanta
