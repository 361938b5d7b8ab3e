/*
 * Turns widgets into images under a chosen appearance, and offers the small helpers the picture
 * tests need. A render forces the appearance, builds and shows the widget, lets the caller change
 * its state, waits for press animations to end and only then grabs the pixels. Callers use the
 * hover helper inside that state step.
 */
#include "tests/app/kit/Rendering.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/ApplicationAppearance.h"
#include "testing/TemporaryFolder.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace corvanta {
namespace {

// Looks at the buttons below the root; a root that is itself a button is not included.
bool animating(const QWidget& root) {
    const auto buttons = root.findChildren<CVButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const CVButton* button) {
        return button->pressAnimation().state() == QAbstractAnimation::Running;
    });
}

}  // namespace

QImage renderInAppearance(Appearance appearance, const std::function<std::unique_ptr<QWidget>()>& build,
                          const std::function<void(QWidget&)>& afterShown) {
    // The variable is set before the appearance is applied, and both precede the build. Locals go
    // in reverse order, so the widget is destroyed while the appearance still holds.
    const ScopedEnvironment forced("CORVANTA_APPEARANCE", appearance == Appearance::dark ? "dark" : "light");
    const ApplicationAppearance applied;
    const std::unique_ptr<QWidget> widget = build();
    widget->setAutoFillBackground(true);
    widget->adjustSize();
    widget->show();
    QApplication::processEvents();
    if (afterShown) afterShown(*widget);
    widget->repaint();  // a press shows (and starts its animation) at the next paint
    // When the five seconds run out the image is taken anyway, with the animation wherever it is.
    const QDeadlineTimer deadline(5000);
    while (animating(*widget) && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return widget->grab().toImage();
}

bool writePng(const QImage& image, const std::string& path) {
    return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

void hover(QWidget& widget) {
    const QPointF centre = QRectF(widget.rect()).center();
    QEnterEvent enter(centre, widget.mapTo(widget.window(), centre), widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &enter);
}

bool rowDrawsOutsideItself(const QAbstractItemView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    const int height = view.visualRect(index).height();
    // With a row 20 pixels high the picture is 60 high and the row covers y 20 to 39. A pixel that
    // is not fully transparent at y 0 to 19 or 40 to 59 means the delegate drew outside its row.
    option.rect = QRect(0, height, view.viewport()->width(), height);
    QImage picture(option.rect.width(), 3 * height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    view.itemDelegateForIndex(index)->paint(&painter, option, index);
    painter.end();
    for (int y = 0; y < picture.height(); ++y) {
        if (option.rect.contains(0, y)) continue;
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

}  // namespace corvanta
