#pragma once

#include <memory>
#include <utility>

#include "app/model/ChangeAnnouncer.h"

namespace corvanta {

class AppModel;
struct AppModelTestAccess;
template <typename Captured>
class Confirmation;

// A field of the model that observers watch: every change is announced before the value changes.
// Anyone reads it by calling it, `model.isWorking()`; only the model changes it, with `set`,
// `setIfChanged` or `modify` (and tests, through their one seam), so a view that tries does not compile.
template <typename T>
class Published {
public:
    Published(const ChangeAnnouncer& announcer, T initial) : announcer_(announcer), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& operator()() const { return value_; }

private:
    friend class AppModel;
    friend struct AppModelTestAccess;
    template <typename Captured>
    friend class Confirmation;

    // Announces even when the value stays the same, as every write of the field does.
    void set(T value) {
        announcer_.announce();
        value_ = std::move(value);
    }
    // Writes (and announces) only a different value.
    void setIfChanged(T value) {
        if (value_ == value) return;
        set(std::move(value));
    }
    // Changes the value in place, after the announcement.
    template <typename Change>
    void modify(Change&& change) {
        announcer_.announce();
        std::forward<Change>(change)(value_);
    }

    const ChangeAnnouncer& announcer_;
    T value_;
};

// A published field whose value is large and never changed in place: each value is held once and
// `shared` hands it out, so that a view can keep showing it without a copy while the model moves on.
// Like `Published`, only the model changes it.
template <typename T>
class SharedPublished {
public:
    SharedPublished(const ChangeAnnouncer& announcer, T initial)
        : announcer_(announcer), value_(std::make_shared<const T>(std::move(initial))) {}
    SharedPublished(const SharedPublished&) = delete;
    SharedPublished& operator=(const SharedPublished&) = delete;

    const T& operator()() const { return *value_; }
    const std::shared_ptr<const T>& shared() const { return value_; }

private:
    friend class AppModel;
    friend struct AppModelTestAccess;

    // Announces even when the value stays the same, as every write of the field does.
    void set(T value) {
        announcer_.announce();
        value_ = std::make_shared<const T>(std::move(value));
    }

    const ChangeAnnouncer& announcer_;
    std::shared_ptr<const T> value_;
};

}  // namespace corvanta
