/*
 * Builds the window around one permanent central widget and swaps views inside its layout, so the
 * size limits set on that widget survive a change of view.
 */
#include "app/shell/MainWindow.h"

#include <QVBoxLayout>


namespace corvanta {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), slot_(new QWidget(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Corvanta"));
    slot_->setObjectName(QStringLiteral("mainWindowContent"));
    auto* layout = new QVBoxLayout(slot_);
    layout->setContentsMargins(0, 0, 0, 0);
    slot_->setMinimumWidth(minimumContentWidth);
    setCentralWidget(slot_);
    resize(1180, 760);
}

void MainWindow::setContentView(QWidget* view) {
    // Deletion waits for the event loop, so a handler still running inside the old view can
    // finish.
    if (contentView_) contentView_->deleteLater();
    contentView_ = view;
    if (view != nullptr) slot_->layout()->addWidget(view);
}

void MainWindow::setMinimumContentHeight(int height) { slot_->setMinimumHeight(height); }

}  // namespace corvanta
