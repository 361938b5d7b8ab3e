#pragma once

#include "kit/records/InstalledApplication.h"

#include <QWidget>

#include <functional>

namespace corvanta {

class AppIconLoader;
class SymbolButton;

// One application of the bulk pick list: tick box, icon, name and bundle identifier. A click anywhere
// on the row toggles it once, the tick box included; the tick is the caller's, shown by `setChecked`.
class BulkPickRow : public QWidget {
    Q_OBJECT
public:
    BulkPickRow(InstalledApplication app, AppIconLoader& icons, bool isChecked, std::function<void()> toggle,
                QWidget* parent = nullptr);

    const InstalledApplication& app() const { return app_; }
    bool isChecked() const { return isChecked_; }
    void setChecked(bool isChecked);
    SymbolButton& tickBox() const { return *tick_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showTick();

    InstalledApplication app_;
    bool isChecked_;
    std::function<void()> toggle_;
    SymbolButton* tick_;
};

}  // namespace corvanta
