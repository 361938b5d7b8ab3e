/*
 * Settles which process of a user is the running instance and moves launch requests between
 * processes. claim takes a lock in the folder from socketFolder, tries to hand its requests to
 * whoever listens on the socket there, and listens itself when nobody does. An InstanceListener
 * then owns that socket and passes each decoded message to its callback. Both ends compare the
 * peer's uid with their own before any request is written or read.
 */
#include "app/shell/SingleInstance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/xpc/Frame.h"
#include "platform/xpc/UnixSocket.h"

namespace corvanta {
namespace {

constexpr std::chrono::seconds exchangeWait{2};

// lstat does not follow links, so a symbolic link to a private folder is refused too. Mode 0700
// passes; 0750 leaves 050 after the mask and fails.
bool isPrivateFolderOfOurs(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool peerIsSameUser(int fd) {
    const auto peer = peerCredentials(fd);
    return peer && peer.value().uid == ::getuid();
}

// True means the requests were written, false that nobody listens, and an error that the state is
// unclear. Connecting and writing share one deadline.
Result<bool, Errno> handOff(const std::string& path, const std::vector<std::string>& requests) {
    const auto deadline = std::chrono::steady_clock::now() + exchangeWait;
    auto connection = connectUnixSocket(path, deadline);
    if (!connection) {
        const int code = connection.error().code;
        // ENOENT means there is no socket file, ECONNREFUSED that a file is there without a
        // listener. Just these two let claim go on to listen.
        if (code == ENOENT || code == ECONNREFUSED) return false;
        return fail(connection.error());
    }
    if (!peerIsSameUser(connection.value().get())) return fail(Errno{EPERM});
    if (!writeFrame(connection.value().get(), SingleInstance::encode(requests), deadline)) return fail(Errno{EPIPE});
    return true;
}

}  // namespace

Result<std::string, Errno> SingleInstance::socketFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (isPrivateFolderOfOurs(runtime)) return std::string(runtime);
    }
    const std::string folder = "/tmp/corvanta-" + std::to_string(::getuid());
    // An existing entry is accepted here because an earlier launch may have made it; the check
    // below decides whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(Errno{errno});
    if (!isPrivateFolderOfOurs(folder)) return fail(Errno{EPERM});
    return folder;
}

std::string SingleInstance::socketPath(const std::string& folder) { return folder + "/corvanta.sock"; }

Result<SingleInstance::Claim, Errno> SingleInstance::claim(const std::string& folder,
                                                           const std::vector<std::string>& requests) {
    // Held until this method returns, so two launches at once cannot both find nobody listening
    // and both replace the socket.
    auto lock = FileLock::acquire(folder + "/corvanta.lock");
    if (!lock) return fail(lock.error());
    const std::string path = socketPath(folder);
    auto handedOff = handOff(path, requests);
    if (!handedOff) return fail(handedOff.error());
    if (handedOff.value()) return Claim(HandedOff{});

    // Binding to a path that exists fails, so a stale socket file has to go first.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Errno{errno});
    auto socket = listenOnUnixSocket(path, 0600);
    if (!socket) return fail(socket.error());
    return Claim(Listening{std::move(socket.value())});
}

std::string SingleInstance::encode(const std::vector<std::string>& requests) {
    // Paths need not be valid UTF-8; bad bytes become the replacement character where dump would
    // otherwise throw.
    return nlohmann::json(requests).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<std::string>> SingleInstance::decode(std::string_view message) {
    // With exceptions off, malformed text gives a discarded value, which is not an array and so is
    // refused below.
    const auto json = nlohmann::json::parse(message, nullptr, false);
    if (!json.is_array() || json.size() > maxRequests) return std::nullopt;
    std::vector<std::string> requests;
    for (const auto& item : json) {
        if (!item.is_string()) return std::nullopt;
        auto text = item.get<std::string>();
        if (text.find('\0') != std::string::npos) return std::nullopt;
        requests.push_back(std::move(text));
    }
    return requests;
}

InstanceListener::InstanceListener(UniqueFd socket, std::string socketPath, Received received)
    : socket_(std::move(socket)), socketPath_(std::move(socketPath)), received_(std::move(received)) {
    ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptOne(); });
}

InstanceListener::~InstanceListener() {
    // The notifier watches the descriptor, so it goes before socket_ closes it.
    notifier_.reset();
    ::unlink(socketPath_.c_str());
}

void InstanceListener::acceptOne() {
    const UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection || !peerIsSameUser(connection.get())) return;
    const auto message = readFrame(connection.get(), std::chrono::steady_clock::now() + exchangeWait);
    if (!message) return;
    if (const auto requests = SingleInstance::decode(message.value())) received_(*requests);
}

}  // namespace corvanta
