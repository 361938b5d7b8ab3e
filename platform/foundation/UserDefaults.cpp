/*
 * Answers settings lookups from a store, then from registered defaults, and writes changes back to
 * that store. The base class does the fallback and the type conversions, while subclasses supply
 * storedValue() and store(), one over a map and one over a property list file. The file variant
 * keeps no cached values: a lookup parses the file again, and a change edits the bytes just read.
 * Registered defaults have their own mutex, separate from those guarding the stores.
 */
#include "platform/foundation/UserDefaults.h"

#include <cerrno>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

// A settings file is small; anything larger is not one this program wrote.
constexpr std::size_t maxPreferencesBytes = 4u << 20;

std::optional<PlistValue> valueIn(const PlistValue::Dictionary& values, std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// Removing a key that is absent does nothing.
void apply(PlistValue::Dictionary& values, std::string_view key, std::optional<PlistValue> value) {
    if (value) {
        values.insert_or_assign(std::string(key), std::move(*value));
    } else if (const auto found = values.find(key); found != values.end()) {
        values.erase(found);
    }
}

}  // namespace

std::optional<PlistValue> UserDefaults::object(std::string_view key) const {
    // The store is asked before the lock is taken, so a slow file read does not hold up threads
    // registering defaults.
    if (auto stored = storedValue(key)) return stored;
    const std::lock_guard lock(registrationMutex_);
    return valueIn(registered_, key);
}

bool UserDefaults::boolForKey(std::string_view key) const {
    const auto value = object(key);
    if (!value) return false;
    // The types are tried in turn: an integer 2 reads as true, a real 0.0 as false, and a string
    // such as "1" as false because no string is converted.
    if (const auto boolean = value->boolean()) return *boolean;
    if (const auto integer = value->integer()) return *integer != 0;
    if (const auto real = value->real()) return *real != 0;
    return false;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const auto value = object(key);
    if (!value || value->string() == nullptr) return std::nullopt;
    return *value->string();
}

bool UserDefaults::set(std::string_view key, std::optional<PlistValue> value) { return store(key, std::move(value)); }

void UserDefaults::registerDefaults(const PlistValue::Dictionary& defaults) {
    const std::lock_guard lock(registrationMutex_);
    // Merges into the earlier registrations: keys not named in this call keep their fallback.
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

std::optional<PlistValue> InMemoryUserDefaults::storedValue(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    return valueIn(values_, key);
}

bool InMemoryUserDefaults::store(std::string_view key, std::optional<PlistValue> value) {
    const std::lock_guard lock(mutex_);
    apply(values_, key, std::move(value));
    return true;
}

std::string PlistFileUserDefaults::preferencesPath(std::string_view domain) {
    return paths::appendingPathComponent(homeFolder(), "Library/Preferences/" + std::string(domain) + ".plist");
}

PlistValue::Dictionary PlistFileUserDefaults::readValues() const {
    auto parsed = readPropertyListFile(path_, maxPreferencesBytes);
    // The root must be a dictionary; a file whose root is an array, for instance, reads as having
    // no settings.
    if (!parsed || parsed.value().dictionary() == nullptr) return {};
    return *parsed.value().dictionary();
}

std::optional<PlistValue> PlistFileUserDefaults::storedValue(std::string_view key) const {
    return valueIn(readValues(), key);
}

bool PlistFileUserDefaults::store(std::string_view key, std::optional<PlistValue> value) {
    // Held from the read to the write: two threads storing different keys could otherwise start
    // from the same bytes, and the later write would drop the earlier key.
    const std::lock_guard lock(writeMutex_);
    (void)createDirectories(paths::deletingLastPathComponent(path_), 0700);
    const PlistValue::Dictionary onlyThisKey = value ? PlistValue::Dictionary{{std::string(key), *value}} : PlistValue::Dictionary{};
    std::string bytes;
    const auto current = readFile(path_, maxPreferencesBytes);
    // Only a path that does not exist starts afresh. Any other read error may hide existing
    // settings, so it goes to the branch that sets the file aside.
    if (!current && (current.error().code == ENOENT || current.error().code == ENOTDIR)) {
        bytes = binaryPropertyList(onlyThisKey);
    } else {
        // Starts as a failure, so a file that could not be read is handled like one whose contents
        // cannot be edited.
        Result<std::string, PlistError> edited = fail(PlistError::unreadable);
        if (current) edited = binaryPropertyListSettingValue(current.value(), key, value, maxPreferencesBytes);
        if (edited) {
            // Nothing changed: a launch that stores what it read writes nothing.
            if (edited.value() == current.value()) return true;
            bytes = std::move(edited).value();
        } else {
            // Never replace settings this program cannot read: keep them beside the new file.
            if (!setUnreadableFileAside(path_)) return false;
            bytes = binaryPropertyList(onlyThisKey);
        }
    }
    // Empty bytes are not a property list; writing them would wipe the existing settings.
    if (bytes.empty()) return false;
    return writeFileAtomically(path_, bytes, 0600).ok();
}

}  // namespace corvanta
