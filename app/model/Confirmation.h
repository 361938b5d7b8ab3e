#pragma once

#include <optional>
#include <utility>

#include "app/model/Published.h"

namespace corvanta {

// An open confirmation: what it acts on and shows, captured when it opens, and the published flag
// that shows its dialog. Confirming takes the capture at most once; a second Confirm, one after the
// dialog closed by any path, or one while `busy` is above zero finds nothing. The model owns it.
template <typename Captured>
class Confirmation {
public:
    Confirmation(Published<bool>& shown, const int& busy) : shown_(shown), busy_(busy) {}
    Confirmation(const Confirmation&) = delete;
    Confirmation& operator=(const Confirmation&) = delete;

    // Captures `captured` and shows the dialog; a capture still held is replaced.
    void open(Captured captured) {
        captured_ = std::move(captured);
        shown_.set(true);
    }
    // What the dialog shows now; nothing once it is closed.
    const Captured* captured() const { return shown_() && captured_ ? &*captured_ : nullptr; }
    // Closes the dialog and hands out what it captured, once; nothing while busy (the dialog stays).
    std::optional<Captured> take() {
        if (busy_ > 0 || !captured()) return std::nullopt;
        auto taken = std::exchange(captured_, std::nullopt);
        shown_.set(false);
        return taken;
    }
    void cancel() {
        captured_.reset();
        shown_.set(false);
    }

private:
    Published<bool>& shown_;
    const int& busy_;
    std::optional<Captured> captured_;
};

}  // namespace corvanta
