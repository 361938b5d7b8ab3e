#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace corvanta {

// One application's settings, as the platform's user defaults keep them: values stored under
// keys, falling back to a registration domain that lives in this object's memory only and is
// never written. Safe to use from any thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, else the registered default, else nothing.
    std::optional<PlistValue> object(std::string_view key) const;
    // A boolean, or a number other than zero, reads as true; anything else, or nothing, as false.
    bool boolForKey(std::string_view key) const;
    // The value when it is a string.
    std::optional<std::string> stringForKey(std::string_view key) const;

    // Stores (or with nothing, removes) a value; false when it could not be kept.
    bool set(std::string_view key, std::optional<PlistValue> value);
    bool setBool(std::string_view key, bool value) { return set(key, PlistValue(value)); }
    bool removeObject(std::string_view key) { return set(key, std::nullopt); }

    // Adds fallbacks for keys without a stored value; later registrations win.
    void registerDefaults(const PlistValue::Dictionary& defaults);

protected:
    virtual std::optional<PlistValue> storedValue(std::string_view key) const = 0;
    virtual bool store(std::string_view key, std::optional<PlistValue> value) = 0;

private:
    mutable std::mutex registrationMutex_;
    PlistValue::Dictionary registered_;
};

// Values kept in memory only, for tests.
class InMemoryUserDefaults final : public UserDefaults {
protected:
    std::optional<PlistValue> storedValue(std::string_view key) const override;
    bool store(std::string_view key, std::optional<PlistValue> value) override;

private:
    mutable std::mutex mutex_;
    PlistValue::Dictionary values_;
};

// Values kept in a binary property list, a dictionary of keys, as the platform keeps them in
// ~/Library/Preferences/<domain>.plist. Every read looks at the file, so another process sees
// each change; every change rewrites the file atomically and changes only its own key, keeping
// every other value exactly as read. An unreadable or malformed file reads as empty; the next
// change first renames it aside ("<name>.unreadable-<UTC date and time>"), never replacing it.
class PlistFileUserDefaults final : public UserDefaults {
public:
    explicit PlistFileUserDefaults(std::string path) : path_(std::move(path)) {}
    // The domain's file in the current user's ~/Library/Preferences.
    static std::string preferencesPath(std::string_view domain);

    const std::string& path() const { return path_; }

protected:
    std::optional<PlistValue> storedValue(std::string_view key) const override;
    bool store(std::string_view key, std::optional<PlistValue> value) override;

private:
    PlistValue::Dictionary readValues() const;

    std::string path_;
    std::mutex writeMutex_;
};

}  // namespace corvanta
