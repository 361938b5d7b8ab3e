#pragma once

#include <QGuiApplication>
#include <QStyleHints>

namespace corvanta {

// The desktop's double-click interval for as long as it lives, then the one before.
class DoubleClickInterval {
public:
    explicit DoubleClickInterval(int milliseconds)
        : before_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        set(milliseconds);
    }
    ~DoubleClickInterval() { set(before_); }
    DoubleClickInterval(const DoubleClickInterval&) = delete;
    DoubleClickInterval& operator=(const DoubleClickInterval&) = delete;
    void set(int milliseconds) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds); }

private:
    int before_;
};

}  // namespace corvanta
