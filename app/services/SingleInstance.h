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

// One interactive Corvanta per home: the process that holds the lock file in the home's instance
// folder is the instance. It listens on a Unix socket in the folder its environment picks and
// records that socket's path beside the lock, so that a later launch, whatever its environment,
// finds it there and hands its requests (hand-off URLs and application paths) to it and exits, or,
// when it cannot, says so and exits too: two models never run on one home. Both sides check that
// the other runs as the same user.
namespace SingleInstance {

inline constexpr std::size_t maxRequests = 64;
// How long a launch keeps trying to reach the instance that holds the lock: it may be starting on
// a loaded machine, or busy.
inline constexpr std::chrono::seconds handOffWait{60};

// What decides the folders; ofThisProcess() reads the environment and the user id.
struct Places {
    std::optional<std::string> runtimeFolder;  // $XDG_RUNTIME_DIR
    std::optional<std::string> cacheFolder;    // $XDG_CACHE_HOME
    std::string homeFolder;                    // $HOME, or the user's recorded home
    std::string temporaryFolder = "/tmp";
    uid_t uid = 0;

    static Places ofThisProcess();
};

struct Failure {
    Errno error;
    std::string path;
};

// Where one home's instance is: its lock and the record of its socket in the instance folder,
// <home>/.cache/corvanta whatever the environment says; its socket in the socket folder, named
// after the instance folder's identity, so that launches on one home agree on the name however
// they spell the home, and instances of two homes never share a socket.
struct Location {
    std::string instanceFolder;
    std::string socketPath;
};

// Both folders are the user's own, checked on the opened folder, never through a link; the
// instance folder is made with mode 0700, and one of the user's found with another mode is set to
// 0700. Its owner is read before it is opened, so one of another user's fails with EPERM even where
// this user may not open it, and so does a cache folder of another user's that this user may not enter. The socket folder is the runtime folder when it is an absolute folder of the user's that
// nobody else may write; else <temporary folder>/corvanta-<uid> when it is (or is made) a real
// folder of the user's with mode 0700; else <cache folder, or ~/.cache>/corvanta, made as the
// instance folder is. A socket path that would not fit in a socket address
// fails with ENAMETOOLONG.
Result<Location, Failure> locate(const Places& places);
std::string lockPath(const std::string& instanceFolder);
std::string recordPath(const std::string& instanceFolder);

struct HandedOff {};
// The instance's lock (held for the life of the process), its listening socket, and the paths it
// removes when it ends.
struct Listening {
    FileLock lock;
    UniqueFd socket;
    std::string socketPath;
    std::string recordPath;
};
using Claim = std::variant<HandedOff, Listening>;

// Becomes the instance when nobody holds the home's lock (a regular file of the user's, closed to
// others, else EPERM): replaces any socket of this home left behind, listens and records where.
// Otherwise hands the requests to the socket the record names, message by message, each
// acknowledged, trying again (without repeating an acknowledged message) while the instance has
// not yet recorded its socket or is not yet listening, its queue is full or it drops the
// connection, until the deadline (ETIMEDOUT). A record is followed only to a socket of this home's
// name in a folder of the user's that nobody else may write; a listener of another user fails with
// EPERM. Every request must fit in a message (messages()).
Result<Claim, Failure> claim(const Location& location, const std::vector<std::string>& requests, Deadline deadline);

// One sentence for the user about a failure above.
std::string describe(const Failure& failure);
std::string describeClaimFailure(const Failure& failure);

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
// keep a launch out. Dropping the listener removes the record and the socket, then releases the
// lock.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const std::vector<std::string>&)>;

    static constexpr std::chrono::milliseconds clientWait{2000};
    static constexpr std::size_t maxClients = 16;
    static constexpr std::size_t maxMessagesPerClient = 64;

    InstanceListener(SingleInstance::Listening listening, Received received);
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
    std::string recordPath_;
    Received received_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint64_t nextClient_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;  // oldest first
};

}  // namespace corvanta
