#include "app/views/design/tokens/ApplicationAppearance.h"

#include "app/views/design/tokens/DesignPalette.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QToolTip>

namespace corvanta {

QPalette platformPalette() {
    // A palette with no role of its own resolves every role from the platform's.
    QApplication::setPalette(QPalette());
    return QApplication::palette();
}

Appearance applyApplicationAppearance(const QPalette& platform) {
    const Appearance appearance = appearanceFor(platform);
    const QPalette design = designPalette(appearance);
    QApplication::setPalette(design);
    QToolTip::setPalette(design);
    return appearance;
}

ApplicationAppearance::ApplicationAppearance(PlatformPalette platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), platformToolTips_(QToolTip::palette()) {
    apply();
    qApp->installEventFilter(this);
}

ApplicationAppearance::~ApplicationAppearance() {
    QApplication::setPalette(QPalette());
    QToolTip::setPalette(platformToolTips_);
}

void ApplicationAppearance::apply() {
    applyQueued_ = false;
    appearance_ = applyApplicationAppearance(platform_());
}

bool ApplicationAppearance::eventFilter(QObject*, QEvent* event) {
    // Every window hears of a theme change; Qt has updated its own palette by then. One apply serves them all.
    if (event->type() == QEvent::ThemeChange && !applyQueued_) {
        applyQueued_ = true;
        QTimer::singleShot(0, this, &ApplicationAppearance::apply);
    }
    return false;
}

}  // namespace corvanta
