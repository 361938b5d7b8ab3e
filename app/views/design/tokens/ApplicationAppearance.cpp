#include "app/views/design/tokens/ApplicationAppearance.h"

#include "app/views/design/surfaces/ScrollBarStyle.h"
#include "app/views/design/tokens/DesignPalette.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace corvanta {
namespace {

// Every widget inherits QWidget, so a palette for that class reaches them all while the application palette
// stays the platform's. Qt looks up a widget's own class and then any class it inherits, in no set order,
// and a platform theme may have given these classes palettes of their own (qt6ct gives them all its palette
// whenever the style is set anew): each gets the same palette.
constexpr const char* widgetClasses[] = {
    "QWidget",   "QAbstractButton", "QToolButton",  "QCheckBox",         "QRadioButton",     "QHeaderView",
    "QTabBar",   "QAbstractItemView", "QLabel",     "QMessageBoxLabel",  "QGroupBox",        "QMenu",
    "QMenuBar",  "QTextEdit",       "QTextControl", "QLineEdit",
};

// A palette with every role of every group set.
QPalette::ResolveMask everyRole() {
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role), Qt::black);
    return palette.resolveMask();
}

void setEveryWidgetPalette(const QPalette& palette) {
    for (const char* widgetClass : widgetClasses) QApplication::setPalette(palette, widgetClass);
    // Setting a style anew (qt6ct does at every change) leaves each widget with the whole palette of that
    // moment as its own, which hides the class palettes. Our widgets own a role or two at most; those set
    // their roles again when their palette changes.
    const QPalette::ResolveMask frozen = everyRole();
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->palette().resolveMask() == frozen) widget->setPalette(QPalette());
    }
    // A style sheet's style polishes its widget's palette once and would keep the old colours.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->testAttribute(Qt::WA_StyleSheet)) continue;
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

}  // namespace

QPalette platformPalette() { return QGuiApplication::palette(); }

Appearance applyApplicationAppearance(const QPalette& platform) {
    // Before the palettes: setting a style anew drops the widget class palettes.
    ScrollBarStyle::useForApplication();
    const Appearance appearance = appearanceFor(platform);
    const QPalette design = designPalette(appearance);
    setEveryWidgetPalette(design);
    QToolTip::setPalette(design);
    return appearance;
}

ApplicationAppearance::ApplicationAppearance(PlatformPalette platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), platformToolTips_(QToolTip::palette()) {
    apply();
    qApp->installEventFilter(this);
}

ApplicationAppearance::~ApplicationAppearance() {
    setEveryWidgetPalette(QGuiApplication::palette());
    QToolTip::setPalette(platformToolTips_);
}

void ApplicationAppearance::apply() {
    applyQueued_ = false;
    appearance_ = applyApplicationAppearance(platform_());
}

bool ApplicationAppearance::eventFilter(QObject*, QEvent* event) {
    // Every window and widget hears of a theme change after the platform has set its new palette. One
    // apply serves them all, and runs before the repaints that the palette change queued.
    if (event->type() == QEvent::ThemeChange && !applyQueued_) {
        applyQueued_ = true;
        QTimer::singleShot(0, this, &ApplicationAppearance::apply);
    }
    return false;
}

}  // namespace corvanta
