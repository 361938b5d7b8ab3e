#include "app/shell/MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/views/design/TextStyles.h"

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
    if (contentView_) contentView_->deleteLater();
    contentView_ = view;
    if (view != nullptr) slot_->layout()->addWidget(view);
}

void MainWindow::setMinimumContentHeight(int height) { slot_->setMinimumHeight(height); }

QWidget* makeMainWindowPlaceholder(const QString& homeFolder) {
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("mainWindowPlaceholder"));
    auto* layout = new QVBoxLayout(placeholder);
    layout->addStretch();
    auto* title = new QLabel(QStringLiteral("Corvanta"), placeholder);
    title->setFont(textFont(TextStyle::largeTitle));
    auto* detail = new QLabel(QStringLiteral("Home folder: %1").arg(homeFolder), placeholder);
    detail->setObjectName(QStringLiteral("mainWindowPlaceholderHome"));
    detail->setFont(textFont(TextStyle::body));
    auto* status = new QLabel(placeholder);
    status->setObjectName(QStringLiteral("mainWindowPlaceholderStatus"));
    status->setFont(textFont(TextStyle::callout));
    for (QLabel* label : {title, detail, status}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return placeholder;
}

}  // namespace corvanta
