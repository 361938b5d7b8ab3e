#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

// The notification the weekly check posted last, kept between runs in a small file of its own so
// that the next run replaces it instead of adding another: its id, and the unique bus name of the
// notification server that gave that id (an id means something only to that server).
struct LastNotification {
    std::uint32_t id = 0;
    std::string server;
    friend bool operator==(const LastNotification&, const LastNotification&) = default;
};

class LastNotificationStore {
public:
    // "~/Library/Application Support/Corvanta/leftover-check-notification.json".
    static std::string defaultPath();

    explicit LastNotificationStore(std::string path = defaultPath()) : path_(std::move(path)) {}

    // Nothing when there is none or the file does not read cleanly.
    std::optional<LastNotification> load() const;
    bool save(const LastNotification& notification) const;
    // Forgets it when it is still `id`.
    void forget(std::uint32_t id) const;

private:
    std::string path_;
};

}  // namespace corvanta
