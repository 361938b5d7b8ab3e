/*
 * Sets up the main window as an untitled one without tabs, and holds the sidebar at a chosen
 * width. The keeper filters the splitter's layout events and queues a correction for each, while a
 * drag of the handle replaces the width it holds.
 */
#include "app/views/root/WindowBridges.h"

#include <QEvent>
#include <QMainWindow>
#include <QSplitter>

#include <cmath>

namespace corvanta {

void disableWindowTabbing(QWidget* window) {
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->setDockOptions(main->dockOptions() & ~QMainWindow::AllowTabbedDocks);
        main->setDocumentMode(false);
    }
    // Runs for every kind of window, so the pointer must not be null.
    window->setWindowTitle(QString());
}

// A half-pixel difference passes: 260.5 against 260 stays, 261 is put back.
bool sidebarWidthNeedsReassert(double width, double held) { return std::abs(width - held) > 0.5; }

SidebarWidthKeeper::SidebarWidthKeeper(QSplitter* split, int heldWidth)
    : QObject(split), split_(split), heldWidth_(heldWidth) {
    // splitterMoved is sent for drags of the handle only, never for programmatic sizes.
    connect(split_, &QSplitter::splitterMoved, this, [this](int position, int index) {
        // Handle 1 lies between the first two panes, so its position equals the sidebar's width.
        if (index == 1 && !reasserting_) heldWidth_ = position;
    });
    split_->installEventFilter(this);
}

bool SidebarWidthKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == split_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
                              event->type() == QEvent::Show)) {
        // After the splitter has laid its panes out for the new size.
        QMetaObject::invokeMethod(this, &SidebarWidthKeeper::reassert, Qt::QueuedConnection);
    }
    // The event is only watched; returning true would keep the splitter from handling it.
    return false;
}

void SidebarWidthKeeper::reassert() {
    if (reasserting_ || split_->count() < 2) return;
    QList<int> sizes = split_->sizes();
    const int total = sizes[0] + sizes[1];
    // A total of zero means that nothing is laid out yet. Several queued calls do no harm, as
    // later ones find the width already right.
    if (total <= 0 || !sidebarWidthNeedsReassert(sizes[0], heldWidth_)) return;
    reasserting_ = true;
    sizes[0] = heldWidth_;
    // The total is kept: 280 and 720 with 260 held become 260 and 740.
    sizes[1] = std::max(0, total - heldWidth_);
    split_->setSizes(sizes);
    reasserting_ = false;
}

}  // namespace corvanta
