#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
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
// (nobody listening, or only a stale socket left behind) listens at the socket path.
Result<Claim, Errno> claim(const std::string& folder, const std::vector<std::string>& requests);

// The requests as one message, and back; nothing for a message that is not an array of at most
// maxRequests strings without NUL characters.
std::string encode(const std::vector<std::string>& requests);
std::optional<std::vector<std::string>> decode(std::string_view message);

}  // namespace SingleInstance

// The running instance's end: reads one message per connection from peers of the same user and
// passes its requests on, on the main thread. Peers of other users are closed unread.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Received = std::function<void(const std::vector<std::string>&)>;

    InstanceListener(UniqueFd socket, std::string socketPath, Received received);
    ~InstanceListener() override;

private:
    void acceptOne();

    UniqueFd socket_;
    std::string socketPath_;
    Received received_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace corvanta
