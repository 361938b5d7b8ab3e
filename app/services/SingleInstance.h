#pragma once

#include <sys/types.h>

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/xpc/Frame.h"

namespace corvanta {

// One interactive Corvanta per user: the process that holds the lock file in the instance folder
// is the instance and listens on a Unix socket beside it; a later launch hands its requests
// (hand-off URLs and application paths) to it and exits, or, when it cannot, says so and exits
// too, so that two models never run on one home. Both sides check that the other runs as the
// same user.
namespace SingleInstance {

inline constexpr std::size_t maxRequests = 64;
// How long a launch keeps trying to reach the instance that holds the lock: it may be starting on
// a loaded machine, or busy.
inline constexpr std::chrono::seconds handOffWait{60};

// What decides the instance folder; ofThisProcess() reads the environment and the user id.
struct Places {
    std::optional<std::string> runtimeFolder;  // $XDG_RUNTIME_DIR
    std::optional<std::string> cacheFolder;    // $XDG_CACHE_HOME
    std::string homeFolder;                    // $HOME, or the user's recorded home
    std::string temporaryFolder = "/tmp";
    uid_t uid = 0;

    static Places ofThisProcess();
};

struct FolderFailure {
    Errno error;
    std::string path;
};

// The instance folder: the runtime folder when it is an absolute folder of the user's that
// nobody else may write; else <temporary folder>/corvanta-<uid> when it is (or is made) a real
// folder of the user's with mode 0700; else <cache folder, or ~/.cache>/corvanta, made the same
// way. Each check is made on the opened folder, never through a link. A folder whose socket path
// would not fit in a socket address fails with ENAMETOOLONG.
Result<std::string, FolderFailure> socketFolder(const Places& places);
std::string socketPath(const std::string& folder);
std::string lockPath(const std::string& folder);

struct HandedOff {};
// The instance's lock (held for the life of the process) and its listening socket.
struct Listening {
    FileLock lock;
    UniqueFd socket;
};
using Claim = std::variant<HandedOff, Listening>;

// Becomes the instance when nobody holds the folder's lock: replaces any socket left behind and
// listens. Otherwise hands the requests to the instance, message by message, each acknowledged,
// trying again (without repeating an acknowledged message) while the instance is not yet
// listening, its queue is full or it drops the connection, until the deadline (ETIMEDOUT). A
// listener of another user fails with EPERM. Every request must fit in a message (messages()).
Result<Claim, Errno> claim(const std::string& folder, const std::vector<std::string>& requests, Deadline deadline);

// One sentence for the user about a failure above.
std::string describe(const FolderFailure& failure);
std::string describeClaimFailure(Errno error, const std::string& folder);

// The requests as one message, and back; nothing for a message that is not an array of at most
// maxRequests strings without NUL characters.
std::string encode(const std::vector<std::string>& requests);
std::optional<std::vector<std::string>> decode(std::string_view message);
// The requests as consecutive messages, each of at most maxRequests requests and maxFrameBytes
// bytes, in order; nothing when a single request does not fit in a message of its own.
std::optional<std::vector<std::string>> messages(const std::vector<std::string>& requests);

}  // namespace SingleInstance

// The running instance's end: holds the instance lock, reads the messages of each connection
// from peers of the same user as they arrive, without waiting on any of them, passes each
// message's requests on, on the main thread, and acknowledges it with one byte. Peers of other
// users are closed unread; a connection that sends nothing for clientWait, sends a malformed
// message or more than maxMessagesPerClient is closed. At most maxClients are held: a newcomer
// beyond that closes the held connection that has been silent longest, so idle peers can never
// keep a launch out. Dropping the listener removes the socket, then releases the lock.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const std::vector<std::string>&)>;

    static constexpr std::chrono::milliseconds clientWait{2000};
    static constexpr std::size_t maxClients = 16;
    static constexpr std::size_t maxMessagesPerClient = 64;

    InstanceListener(SingleInstance::Listening listening, std::string socketPath, Received received);
    ~InstanceListener() override;

    // Connections held now, closing ones left out.
    std::size_t heldClients() const;

private:
    class Client;
    void acceptWaiting();
    void makeRoom();

    FileLock lock_;
    UniqueFd socket_;
    std::string socketPath_;
    Received received_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint64_t nextClient_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;  // oldest first
};

}  // namespace corvanta
