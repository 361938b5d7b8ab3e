/*
 * Keeps one JSON object with an id and a server name, and treats what it reads back as unverified:
 * size, types and ranges must all fit, or the load gives nothing. Forgetting goes through the same
 * load, so a file that does not pass is left in place.
 */
#include "app/services/LastNotificationStore.h"

#include <unistd.h>

#include <limits>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Json.h"

namespace corvanta {
namespace {

constexpr std::size_t maxFileBytes = 4096;
// A unique bus name: ":" and at most 255 characters in all.
constexpr std::size_t maxBusNameBytes = 255;

}  // namespace

std::string LastNotificationStore::defaultPath() {
    return paths::appendingPathComponent(homeFolder(),
                                         "Library/Application Support/Corvanta/leftover-check-notification.json");
}

std::optional<LastNotification> LastNotificationStore::load() const {
    const auto bytes = readFile(path_, maxFileBytes);
    if (!bytes) return std::nullopt;
    const auto json = parseJson(bytes.value(), maxFileBytes);
    if (!json || !json.value().is_object()) return std::nullopt;
    // The conditional makes a temporary that the reference keeps alive. A missing key becomes null
    // and fails the type test below.
    const Json& id = json.value().contains("id") ? json.value().at("id") : Json();
    const Json& server = json.value().contains("server") ? json.value().at("server") : Json();
    if (!id.is_number_integer() || !server.is_string()) return std::nullopt;
    const auto number = id.get<std::int64_t>();
    const auto name = server.get<std::string>();
    // Checked before the cast: 4294967295 is the largest id accepted, while 4294967296 would wrap
    // to 0.
    if (number <= 0 || number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (!name.starts_with(':') || name.size() > maxBusNameBytes) return std::nullopt;
    return LastNotification{static_cast<std::uint32_t>(number), name};
}

bool LastNotificationStore::save(const LastNotification& notification) const {
    (void)createDirectories(paths::deletingLastPathComponent(path_));
    const Json json = {{"id", notification.id}, {"server", notification.server}};
    return writeFileAtomically(path_, json.dump(), 0600).ok();
}

void LastNotificationStore::forget(std::uint32_t id) const {
    const auto stored = load();
    // The comparison keeps a notification saved later under another id from being forgotten.
    if (stored && stored->id == id) (void)::unlink(path_.c_str());
}

}  // namespace corvanta
