#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// One interactive Corvanta per user: the first launch listens on a Unix socket in a folder only
// the user can enter; a later launch hands its requests (hand-off URLs and application paths) to
// it and exits. Both sides check that the other runs as the same user.
namespace SingleInstance {

inline constexpr std::size_t maxRequests = 64;

// $XDG_RUNTIME_DIR when it is an absolute folder owned by the user and closed to others, else
// /tmp/corvanta-<uid>, created 0700 and checked the same way.
Result<std::string, Errno> socketFolder();
std::string socketPath(const std::string& folder);

struct HandedOff {};
struct Listening {
    UniqueFd socket;
};
using Claim = std::variant<HandedOff, Listening>;

// Under the folder's lock: hands the requests to a running instance of the same user, or else
// (nobody listening, or only a stale socket left behind) listens at the socket path. Every request
// must fit in a message (see messages()).
Result<Claim, Errno> claim(const std::string& folder, const std::vector<std::string>& requests);

// The requests as one message, and back; nothing for a message that is not an array of at most
// maxRequests strings without NUL characters.
std::string encode(const std::vector<std::string>& requests);
std::optional<std::vector<std::string>> decode(std::string_view message);
// The requests as consecutive messages, each of at most maxRequests requests and maxFrameBytes
// bytes, in order; nothing when a single request does not fit in a message of its own.
std::optional<std::vector<std::string>> messages(const std::vector<std::string>& requests);

}  // namespace SingleInstance

// The running instance's end: reads the messages of each connection from peers of the same user
// as they arrive, without waiting on any of them, and passes each message's requests on, on the
// main thread. Peers of other users are closed unread; a connection that has not finished within
// clientWait, sends a malformed message or more than maxMessagesPerClient is closed.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const std::vector<std::string>&)>;

    static constexpr std::chrono::milliseconds clientWait{2000};
    static constexpr std::size_t maxClients = 16;
    static constexpr std::size_t maxMessagesPerClient = 64;

    InstanceListener(UniqueFd socket, std::string socketPath, Received received);
    ~InstanceListener() override;

private:
    class Client;
    void acceptOne();

    UniqueFd socket_;
    std::string socketPath_;
    Received received_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<Client*, std::unique_ptr<Client>> clients_;
};

}  // namespace corvanta
