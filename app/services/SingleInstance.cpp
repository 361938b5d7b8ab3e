#include "app/services/SingleInstance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <QTimer>

#include <nlohmann/json.hpp>

#include "platform/xpc/Frame.h"
#include "platform/xpc/UnixSocket.h"

namespace corvanta {
namespace {

constexpr std::chrono::seconds exchangeWait{2};

bool isPrivateFolderOfOurs(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool peerIsSameUser(int fd) {
    const auto peer = peerCredentials(fd);
    return peer && peer.value().uid == ::getuid();
}

Result<bool, Errno> handOff(const std::string& path, const std::vector<std::string>& requests) {
    const auto messages = SingleInstance::messages(requests);
    if (!messages) return fail(Errno{E2BIG});
    auto connection = connectUnixSocket(path, std::chrono::steady_clock::now() + exchangeWait);
    if (!connection) {
        const int code = connection.error().code;
        if (code == ENOENT || code == ECONNREFUSED) return false;
        return fail(connection.error());
    }
    if (!peerIsSameUser(connection.value().get())) return fail(Errno{EPERM});
    for (const std::string& message : *messages) {
        if (!writeFrame(connection.value().get(), message, std::chrono::steady_clock::now() + exchangeWait))
            return fail(Errno{EPIPE});
    }
    return true;
}

std::size_t encodedSize(const std::string& request) { return SingleInstance::encode({request}).size() - 2; }

}  // namespace

Result<std::string, Errno> SingleInstance::socketFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (isPrivateFolderOfOurs(runtime)) return std::string(runtime);
    }
    const std::string folder = "/tmp/corvanta-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(Errno{errno});
    if (!isPrivateFolderOfOurs(folder)) return fail(Errno{EPERM});
    return folder;
}

std::string SingleInstance::socketPath(const std::string& folder) { return folder + "/corvanta.sock"; }

Result<SingleInstance::Claim, Errno> SingleInstance::claim(const std::string& folder,
                                                           const std::vector<std::string>& requests) {
    auto lock = FileLock::acquire(folder + "/corvanta.lock");
    if (!lock) return fail(lock.error());
    const std::string path = socketPath(folder);
    auto handedOff = handOff(path, requests);
    if (!handedOff) return fail(handedOff.error());
    if (handedOff.value()) return Claim(HandedOff{});

    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Errno{errno});
    auto socket = listenOnUnixSocket(path, 0600);
    if (!socket) return fail(socket.error());
    return Claim(Listening{std::move(socket.value())});
}

std::string SingleInstance::encode(const std::vector<std::string>& requests) {
    return nlohmann::json(requests).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<std::string>> SingleInstance::decode(std::string_view message) {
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

std::optional<std::vector<std::string>> SingleInstance::messages(const std::vector<std::string>& requests) {
    std::vector<std::string> messages;
    std::vector<std::string> batch;
    std::size_t batchBytes = 2;  // the brackets
    for (const std::string& request : requests) {
        const std::size_t bytes = encodedSize(request);
        if (bytes + 2 > maxFrameBytes) return std::nullopt;
        const std::size_t withSeparator = batch.empty() ? bytes : bytes + 1;
        if (batch.size() == maxRequests || batchBytes + withSeparator > maxFrameBytes) {
            messages.push_back(encode(batch));
            batch.clear();
            batchBytes = 2;
        }
        batchBytes += batch.empty() ? bytes : bytes + 1;
        batch.push_back(request);
    }
    if (!batch.empty() || messages.empty()) messages.push_back(encode(batch));
    return messages;
}

// One peer's connection: its bytes are taken as they come, message by message.
class InstanceListener::Client {
public:
    Client(UniqueFd connection, InstanceListener& owner)
        : connection_(std::move(connection)), owner_(owner), notifier_(connection_.get(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &owner_, [this] { readAvailable(); });
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, &owner_, [this] { close(); });
        deadline_.start(clientWait);
    }

private:
    // A level-triggered notifier calls again for the rest, so one call reads a bounded amount.
    void readAvailable() {
        char chunk[64 * 1024];
        for (int reads = 0; reads < 16; ++reads) {
            const ssize_t n = ::recv(connection_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
                if (!takeMessages()) return close();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close();
        }
    }

    bool takeMessages() {
        while (buffer_.size() >= frameHeaderBytes) {
            const std::size_t length = announcedFrameLength(reinterpret_cast<const unsigned char*>(buffer_.data()));
            if (length > maxFrameBytes) return false;
            if (buffer_.size() < frameHeaderBytes + length) return true;
            const auto requests = SingleInstance::decode(std::string_view(buffer_).substr(frameHeaderBytes, length));
            buffer_.erase(0, frameHeaderBytes + length);
            if (!requests || ++messagesTaken_ > maxMessagesPerClient) return false;
            owner_.received_(*requests);
        }
        return true;
    }

    // Deferred: the client may be closing from inside one of its own callbacks.
    void close() {
        notifier_.setEnabled(false);
        deadline_.stop();
        QTimer::singleShot(0, &owner_, [owner = &owner_, self = this] { owner->clients_.erase(self); });
    }

    UniqueFd connection_;
    InstanceListener& owner_;
    QSocketNotifier notifier_;
    QTimer deadline_;
    std::string buffer_;
    std::size_t messagesTaken_ = 0;
};

InstanceListener::InstanceListener(UniqueFd socket, std::string socketPath, Received received)
    : socket_(std::move(socket)), socketPath_(std::move(socketPath)), received_(std::move(received)) {
    ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptOne(); });
}

InstanceListener::~InstanceListener() {
    notifier_.reset();
    ::unlink(socketPath_.c_str());
}

void InstanceListener::acceptOne() {
    UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection || !peerIsSameUser(connection.get()) || clients_.size() >= maxClients) return;
    auto client = std::make_unique<Client>(std::move(connection), *this);
    Client* key = client.get();
    clients_.emplace(key, std::move(client));
}

}  // namespace corvanta
