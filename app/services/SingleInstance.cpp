/*
 * Keeps one running process per home folder and carries the requests of later launches to it over
 * a Unix socket. locate picks the folders and the socket name; claim then either takes the lock,
 * listens and records the socket path, or follows that record and sends the requests as
 * acknowledged frames. What a successful claim of the lock yields goes to InstanceListener, which
 * accepts peers through Qt socket notifiers and gives each a Client that buffers bytes until a
 * whole message is there. The lock orders all of this: the socket and its record are replaced and
 * removed only while it is held.
 */
#include "app/services/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QTimer>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Json.h"
#include "platform/xpc/UnixSocket.h"

namespace corvanta {
namespace {

// One byte is kept for the terminating NUL: on Linux sun_path has 108 bytes, so a path may have
// 107.
constexpr std::size_t maxSocketPathBytes = sizeof(sockaddr_un{}.sun_path) - 1;
// The wait between two attempts in claim.
constexpr std::chrono::milliseconds retryPause{50};
// Bounds one pass of acceptWaiting so that a burst of connections cannot hold up the event loop;
// the notifier fires again for the rest.
constexpr int maxAcceptsPerWake = 32;
// The byte the instance answers each message it has taken with.
constexpr char acknowledgement = '\x06';

// notWritableByOthers looks only at the write bits of group and others, so 0755 passes; ownerOnly
// asks for exactly 0700.
enum class FolderRule { notWritableByOthers, ownerOnly };

// A missing or empty path counts as not absolute, and front() is reached only when there is a
// character.
bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

// Checked on the opened folder, never through a link at its end.
Result<ResolvedIdentity, Errno> checkFolder(const std::string& path, uid_t uid, FolderRule rule) {
    // O_PATH needs no read permission on the folder, and fstat on the descriptor judges the very
    // folder opened, even if the name changes meanwhile.
    UniqueFd folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return fail(Errno{errno});
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) return fail(Errno{errno});
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid) return fail(Errno{EPERM});
    // The mask 07777 takes in the set-id and sticky bits, so 02700 fails ownerOnly; under the
    // other rule 0775 fails for its group write bit.
    const bool modeFits =
        rule == FolderRule::ownerOnly ? (info.st_mode & 07777) == 0700 : (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!modeFits) return fail(Errno{EPERM});
    return ResolvedIdentity{info.st_dev, info.st_ino};
}

Result<ResolvedIdentity, Errno> makeOwnFolder(const std::string& path, uid_t uid) {
    // EEXIST is the usual case after the first launch. Unlike makePrivateFolder, a folder found
    // with the wrong mode is refused here, not repaired.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(Errno{errno});
    return checkFolder(path, uid, FolderRule::ownerOnly);
}

// A real folder of the user's, made or found in `parent`, judged by what stands there before anything
// is opened, so that another user's folder is named as such even where this user may not open it; a
// parent this user may not search or write counts against the parent's owner. One found with another
// mode (a restored backup, a umask) is closed to others on the descriptor opened, so never through a link.
Result<ResolvedIdentity, SingleInstance::Failure> makePrivateFolder(const std::string& parent, const std::string& name,
                                                                    uid_t uid) {
    const std::string path = parent + "/" + name;
    // The later calls work relative to this descriptor, so they stay in one parent even if its
    // path comes to mean another folder.
    UniqueFd around(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!around) return fail(SingleInstance::Failure{Errno{errno}, parent});
    // The code comes in as an argument because the fstat inside may overwrite errno.
    const auto failure = [&](int code) {
        struct stat parentInfo {};
        if (code == EACCES && ::fstat(around.get(), &parentInfo) == 0 && parentInfo.st_uid != uid)
            return fail(SingleInstance::Failure{Errno{EPERM}, parent});
        return fail(SingleInstance::Failure{Errno{code}, path});
    };
    if (::mkdirat(around.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return failure(errno);
    struct stat found {};
    if (::fstatat(around.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) return failure(errno);
    if (!S_ISDIR(found.st_mode)) return failure(ENOTDIR);
    if (found.st_uid != uid) return failure(EPERM);
    // Opened for reading and not with O_PATH, because fchmod does not work on an O_PATH
    // descriptor.
    UniqueFd folder(::openat(around.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return failure(errno);
    struct stat info {};
    // Owner and identity are read again from the descriptor, since the name may have changed hands
    // between fstatat and openat.
    if (::fstat(folder.get(), &info) != 0) return failure(errno);
    if (info.st_uid != uid) return failure(EPERM);
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) return failure(errno);
    return ResolvedIdentity{info.st_dev, info.st_ino};
}

// A folder with its device and inode, from which socketName builds the socket's name.
struct OwnFolder {
    std::string path;
    ResolvedIdentity identity;
};

// <cache>/corvanta, made with the cache folder if need be.
Result<OwnFolder, SingleInstance::Failure> makeFolderInCache(const std::string& cache, uid_t uid) {
    // A relative path would depend on the working directory, so it is refused before anything is
    // created.
    if (cache.empty() || cache.front() != '/') return fail(SingleInstance::Failure{Errno{ENOENT}, cache});
    if (auto made = createDirectories(cache, 0700); !made) return fail(SingleInstance::Failure{made.error(), cache});
    auto made = makePrivateFolder(cache, "corvanta", uid);
    if (!made) return fail(made.error());
    return OwnFolder{cache + "/corvanta", made.value()};
}

// Tries the candidates in order and passes over one that does not fit without a word; only a
// failure of the last, the cache folder, reaches the caller.
Result<std::string, SingleInstance::Failure> socketFolder(const SingleInstance::Places& places) {
    if (isAbsolute(places.runtimeFolder) &&
        checkFolder(*places.runtimeFolder, places.uid, FolderRule::notWritableByOthers))
        return *places.runtimeFolder;

    // Another user may have made this name first; then it is not ours and the cache folder serves.
    const std::string shared = places.temporaryFolder + "/corvanta-" + std::to_string(places.uid);
    if (makeOwnFolder(shared, places.uid)) return shared;

    auto own = makeFolderInCache(
        isAbsolute(places.cacheFolder) ? *places.cacheFolder : places.homeFolder + "/.cache", places.uid);
    if (!own) return fail(own.error());
    return own.value().path;
}

// Device 0x803 and inode 0x1a2b give "corvanta-803-1a2b.sock". With two full 64-bit numbers the
// name has 47 characters, so the buffer holds it.
std::string socketName(ResolvedIdentity instanceFolder) {
    char name[64];
    std::snprintf(name, sizeof name, "corvanta-%llx-%llx.sock", static_cast<unsigned long long>(instanceFolder.device),
                  static_cast<unsigned long long>(instanceFolder.inode));
    return name;
}

// A file as opened: a regular file of the user's that nobody else may read or write.
Result<Done, Errno> checkPrivateFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(Errno{errno});
    // The mask 077 covers every group and other bit: 0600 passes, 0640 does not.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) return fail(Errno{EPERM});
    return Done{};
}

// The socket path the record names, when it is one this home's instance may have written: a
// regular file of the user's, closed to others, holding an absolute path that fits in a socket
// address, ending in this home's socket name, in a folder of the user's that nobody else may
// write, where a socket of the user's is. Anything else is no record yet.
std::optional<std::string> recordedSocket(const SingleInstance::Location& location) {
    const std::string record = SingleInstance::recordPath(location.instanceFolder);
    // O_NONBLOCK keeps the open from waiting should a FIFO stand under this name; checkPrivateFile
    // then turns it away.
    UniqueFd fd(::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd || !checkPrivateFile(fd.get())) return std::nullopt;
    // One byte more than the longest path, so that an overlong record shows up as too long instead
    // of being cut to a path that looks valid.
    char bytes[maxSocketPathBytes + 1];
    ssize_t size = 0;
    do {
        size = ::read(fd.get(), bytes, sizeof bytes);
    } while (size < 0 && errno == EINTR);
    if (size <= 0 || static_cast<std::size_t>(size) > maxSocketPathBytes) return std::nullopt;
    const std::string path(bytes, static_cast<std::size_t>(size));
    // The leading slash makes the comparison cover the whole last component. With
    // "/corvanta-803-1a2b.sock" as suffix, "/run/user/1000/corvanta-803-1a2b.sock" leaves
    // "/run/user/1000" as the folder to check.
    const std::string suffix = "/" + paths::lastPathComponent(location.socketPath);
    if (path.front() != '/' || path.find('\0') != std::string::npos || path.size() <= suffix.size() ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string folder = path.substr(0, path.size() - suffix.size());
    if (!checkFolder(folder, ::getuid(), FolderRule::notWritableByOthers)) return std::nullopt;
    struct stat info {};
    // lstat does not follow a link, so a link to a socket is no match either.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) return std::nullopt;
    return path;
}

// Credentials that cannot be read count as another user's.
bool peerIsSameUser(int fd) {
    const auto peer = peerCredentials(fd);
    return peer && peer.value().uid == ::getuid();
}

// Rounded up, so that 0.3 ms left gives 1 and not a poll that times out early. A passed deadline
// gives 0, and the cap of one hour keeps the value within an int.
int millisecondsUntil(Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60 * 60 * 1000));
}

Result<Done, Errno> awaitAcknowledgement(int fd, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        // The next round works out the time left afresh, so interruptions do not lengthen the
        // wait.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fail(Errno{errno});
        if (ready == 0) return fail(Errno{ETIMEDOUT});
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        if (n == 1) return byte == acknowledgement ? Result<Done, Errno>(Done{}) : fail(Errno{EPROTO});
        // poll may report the socket readable and recv still find nothing; that means waiting on,
        // not failure.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero bytes mean the peer closed the connection before acknowledging, which claim treats
        // as a reason to try again.
        return fail(Errno{n == 0 ? ECONNRESET : errno});
    }
}

// Sends the messages from `delivered` on over one connection, counting each acknowledged one, so
// that a later attempt repeats none of them.
Result<Done, Errno> handOff(const std::string& path, const std::vector<std::string>& messages, std::size_t& delivered,
                            Deadline deadline) {
    auto connection = connectUnixSocket(path, deadline);
    if (!connection) return fail(connection.error());
    const int fd = connection.value().get();
    // EPERM is the one code after which claim stops retrying.
    if (!peerIsSameUser(fd)) return fail(Errno{EPERM});
    // delivered belongs to the caller and grows only after an acknowledgement: if the connection
    // drops after two of three messages, it stands at 2 and the next attempt starts with the
    // third.
    for (; delivered < messages.size(); ++delivered) {
        // A write failure that carries no errno value is reported as EPIPE, so that the failure
        // does not leave here with code 0.
        if (auto written = writeFrame(fd, messages[delivered], deadline); !written)
            return fail(Errno{written.error().code != 0 ? written.error().code : EPIPE});
        if (auto acknowledged = awaitAcknowledgement(fd, deadline); !acknowledged) return fail(acknowledged.error());
    }
    return Done{};
}

Result<SingleInstance::Claim, SingleInstance::Failure> becomeInstance(FileLock lock,
                                                                      const SingleInstance::Location& location) {
    const std::string& path = location.socketPath;
    // Only the holder of this home's lock listens under this home's name, so a socket of that name
    // anywhere, here or where the record says an ended instance listened, is left over.
    if (const auto leftOver = recordedSocket(location); leftOver && *leftOver != path) ::unlink(leftOver->c_str());
    // Binding fails on a name that already exists, so the old socket has to go first; ENOENT only
    // means there was none.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(SingleInstance::Failure{Errno{errno}, path});
    auto socket = listenOnUnixSocket(path, 0600);
    if (!socket) return fail(SingleInstance::Failure{socket.error(), path});
    const std::string record = SingleInstance::recordPath(location.instanceFolder);
    // Written after the socket listens, so a launch that reads the new record finds something to
    // connect to. Mode 0600 is needed because recordedSocket refuses a record open to others. If
    // the write fails, the socket is removed again, as no launch could find it.
    if (auto recorded = writeFileAtomically(record, path, 0600); !recorded) {
        ::unlink(path.c_str());
        return fail(SingleInstance::Failure{recorded.error(), record});
    }
    return SingleInstance::Claim(SingleInstance::Listening{std::move(lock), std::move(socket.value()), path, record});
}

// The size of one request as a quoted, escaped JSON string, without the two brackets: abc encodes
// to ["abc"], 7 bytes, and gives 5.
std::size_t encodedSize(const std::string& request) { return SingleInstance::encode({request}).size() - 2; }

}  // namespace

SingleInstance::Places SingleInstance::Places::ofThisProcess() {
    // A variable set to nothing counts as unset, so the fallbacks in socketFolder apply.
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') return std::nullopt;
        return std::string(value);
    };
    return Places{variable("XDG_RUNTIME_DIR"), variable("XDG_CACHE_HOME"), corvanta::homeFolder(), "/tmp", ::getuid()};
}

Result<SingleInstance::Location, SingleInstance::Failure> SingleInstance::locate(const Places& places) {
    // Every path below is built on the home folder, so an empty or relative one ends the launch
    // here.
    if (places.homeFolder.empty() || places.homeFolder.front() != '/')
        return fail(Failure{Errno{ENOENT}, places.homeFolder});
    // The home's own cache folder, not $XDG_CACHE_HOME: every launch on this home must find it.
    auto instanceFolder = makeFolderInCache(places.homeFolder + "/.cache", places.uid);
    if (!instanceFolder) return fail(instanceFolder.error());
    auto folder = socketFolder(places);
    if (!folder) return fail(folder.error());
    const std::string path = folder.value() + "/" + socketName(instanceFolder.value().identity);
    // Checked before anything listens, so the user gets the sentence in describe that names the
    // limit.
    if (path.size() > maxSocketPathBytes) return fail(Failure{Errno{ENAMETOOLONG}, path});
    return Location{std::move(instanceFolder.value().path), path};
}

std::string SingleInstance::lockPath(const std::string& instanceFolder) { return instanceFolder + "/instance.lock"; }
std::string SingleInstance::recordPath(const std::string& instanceFolder) {
    return instanceFolder + "/instance.socket";
}

Result<SingleInstance::Claim, SingleInstance::Failure> SingleInstance::claim(const Location& location,
                                                                             const std::vector<std::string>& requests,
                                                                             Deadline deadline) {
    // Built before the lock is tried, so an oversized request fails the launch even when no
    // instance is running.
    const auto messages = SingleInstance::messages(requests);
    if (!messages) return fail(Failure{Errno{E2BIG}, {}});
    const std::string lockFile = lockPath(location.instanceFolder);
    // Kept outside the loop so that the count survives from one attempt to the next.
    std::size_t delivered = 0;
    for (;;) {
        auto lock = FileLock::tryAcquire(lockFile);
        if (lock) {
            if (auto own = checkPrivateFile(lock.value().fd()); !own) return fail(Failure{own.error(), lockFile});
            // The requests are not sent anywhere on this path; the new instance's caller still has
            // them to act on.
            return becomeInstance(std::move(lock.value()), location);
        }
        // EWOULDBLOCK means that another process holds the lock. Any other error would not pass by
        // waiting, so it ends the claim.
        if (lock.error().code != EWOULDBLOCK) return fail(Failure{lock.error(), lockFile});
        // The lock's holder is alive: it is the instance, even while it has not yet recorded its
        // socket or is not answering yet.
        if (const auto socket = recordedSocket(location)) {
            auto handedOff = handOff(*socket, *messages, delivered, deadline);
            if (handedOff) return Claim(HandedOff{});
            // Other errors, such as a refused or dropped connection, may pass while the instance
            // starts or is busy, so they fall through to the pause.
            if (handedOff.error().code == EPERM) return fail(Failure{handedOff.error(), *socket});
        }
        const auto now = std::chrono::steady_clock::now();
        // Tested after the attempt, so even a deadline already passed allows one try.
        if (now >= deadline) return fail(Failure{Errno{ETIMEDOUT}, lockFile});
        // With 20 ms left it sleeps 20 and not 50, so the pause does not run past the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(retryPause, deadline - now));
    }
}

std::string SingleInstance::describe(const Failure& failure) {
    if (failure.error.code == ENAMETOOLONG)
        return "Corvanta: the instance socket path " + failure.path + " is longer than this system allows (" +
               std::to_string(maxSocketPathBytes) +
               " bytes); set XDG_RUNTIME_DIR to a shorter folder of your own. Not starting.";
    // Both codes come from a link or a plain file standing where a folder is needed.
    if (failure.error.code == ENOTDIR || failure.error.code == ELOOP)
        return "Corvanta: no private folder for the instance at " + failure.path +
               " (a link or a file stands there, not a folder of your own). Not starting.";
    if (failure.error.code == EPERM)
        return "Corvanta: no private folder for the instance at " + failure.path +
               " (it belongs to another user). Not starting.";
    return "Corvanta: no private folder for the instance at " + failure.path + " (" +
           std::strerror(failure.error.code) + "). Not starting.";
}

// Separate from describe because the codes mean other things here: EPERM may come from the lock
// file's mode or from the user at the other end of the socket.
std::string SingleInstance::describeClaimFailure(const Failure& failure) {
    if (failure.error.code == ETIMEDOUT)
        return "Corvanta: another Corvanta is running for this home but did not take the request in time. Not "
               "starting a second one.";
    if (failure.error.code == EPERM)
        return "Corvanta: " + failure.path + " belongs to another user or is open to others. Not starting.";
    return "Corvanta: cannot reach or become the running instance (" + failure.path + ": " +
           std::strerror(failure.error.code) + "). Not starting a second one.";
}

std::string SingleInstance::encode(const std::vector<std::string>& requests) {
    // The replace handler is needed because dump otherwise throws on text that is not valid UTF-8.
    // The compact form matters too: messages counts one byte per comma and none for spaces.
    return nlohmann::json(requests).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<std::string>> SingleInstance::decode(std::string_view message) {
    const auto parsed = parseJson(message, maxFrameBytes);
    if (!parsed) return std::nullopt;
    const Json& json = parsed.value();
    if (!json.is_array() || json.size() > maxRequests) return std::nullopt;
    std::vector<std::string> requests;
    for (const auto& item : json) {
        // One unfit item rejects the whole message, so no part of a malformed one is acted on.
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
    // Counts the encoded size as the batch grows: items of 5 and 7 bytes make 2 + 5 + 1 + 7 = 15.
    std::size_t batchBytes = 2;  // the brackets
    for (const std::string& request : requests) {
        const std::size_t bytes = encodedSize(request);
        // Even alone, a request needs the two brackets around it.
        if (bytes + 2 > maxFrameBytes) return std::nullopt;
        const std::size_t withSeparator = batch.empty() ? bytes : bytes + 1;
        // The batch is closed before the request that would overfill it, so 65 short requests give
        // messages of 64 and 1.
        if (batch.size() == maxRequests || batchBytes + withSeparator > maxFrameBytes) {
            messages.push_back(encode(batch));
            batch.clear();
            batchBytes = 2;
        }
        // Worked out again, because the batch may just have been emptied and then needs no comma.
        batchBytes += batch.empty() ? bytes : bytes + 1;
        batch.push_back(request);
    }
    // No requests still make one empty message, so a plain launch reaches the instance and its
    // callback too.
    if (!batch.empty() || messages.empty()) messages.push_back(encode(batch));
    return messages;
}

// One peer's connection: its bytes are taken as they come, message by message.
class InstanceListener::Client {
public:
    Client(UniqueFd connection, InstanceListener& owner, std::uint64_t id)
        : connection_(std::move(connection)), owner_(owner), id_(id),
          notifier_(connection_.get(), QSocketNotifier::Read) {
        // The callbacks capture this; they cannot outlive the client, because the notifier and the
        // timer that raise them are its members.
        QObject::connect(&notifier_, &QSocketNotifier::activated, &owner_, [this] { readAvailable(); });
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, &owner_, [this] { close(); });
        deadline_.start(clientWait);
    }

    bool closing() const { return closing_; }

    // Nothing taken from it yet and nothing waiting to be read.
    bool silent() const {
        char byte = 0;
        // MSG_PEEK leaves the byte for readAvailable. A peer that has closed makes recv return 0,
        // so it does not count as silent.
        return !heardFrom_ && ::recv(connection_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }

    // Deferred: the client may be closing from inside one of its own callbacks.
    void close() {
        if (closing_) return;
        closing_ = true;
        notifier_.setEnabled(false);
        deadline_.stop();
        ::shutdown(connection_.get(), SHUT_RDWR);
        // Captures the owner and the id instead of this, as the client may be gone by then. With
        // the owner as context, the call is dropped if the listener is destroyed first.
        QTimer::singleShot(0, &owner_, [owner = &owner_, id = id_] { owner->clients_.erase(id); });
    }

private:
    // A level-triggered notifier calls again for the rest, so one call reads a bounded amount.
    void readAvailable() {
        char chunk[64 * 1024];
        // At most 16 reads of 64 KiB, 1 MiB in all, before other events get their turn.
        for (int reads = 0; reads < 16 && !closing_; ++reads) {
            const ssize_t n = ::recv(connection_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                heardFrom_ = true;
                buffer_.append(chunk, static_cast<std::size_t>(n));
                if (!takeMessages()) return close();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // Reached when the peer has ended its side or on any other error; whole messages
            // received before that were already taken.
            return close();
        }
    }

    bool takeMessages() {
        while (buffer_.size() >= frameHeaderBytes) {
            const std::size_t length = announcedFrameLength(reinterpret_cast<const unsigned char*>(buffer_.data()));
            // Refused on the header alone, so the buffer never waits for a body beyond the limit.
            if (length > maxFrameBytes) return false;
            // Returning true keeps the connection open until the rest of the frame arrives.
            if (buffer_.size() < frameHeaderBytes + length) return true;
            const auto requests = SingleInstance::decode(std::string_view(buffer_).substr(frameHeaderBytes, length));
            // The decoded requests are strings of their own, so the bytes they came from can go
            // now.
            buffer_.erase(0, frameHeaderBytes + length);
            // The count rises before the comparison: with a limit of 64, the 64th message is still
            // taken and the 65th closes the connection.
            if (!requests || ++messagesTaken_ > maxMessagesPerClient) return false;
            owner_.received_(*requests);
            // Sent only after the callback has returned, so the sender does not count a message
            // that was not passed on. MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
            if (::send(connection_.get(), &acknowledgement, 1, MSG_DONTWAIT | MSG_NOSIGNAL) != 1) return false;
            // Restarted for a whole message only, so a peer sending single bytes does not gain
            // time.
            deadline_.start(clientWait);
        }
        return true;
    }

    UniqueFd connection_;
    InstanceListener& owner_;
    std::uint64_t id_;
    // Declared after connection_, so it is built from an open descriptor and destroyed before that
    // descriptor closes.
    QSocketNotifier notifier_;
    QTimer deadline_;
    std::string buffer_;
    std::size_t messagesTaken_ = 0;
    bool heardFrom_ = false;
    bool closing_ = false;
};

InstanceListener::InstanceListener(SingleInstance::Listening listening, Received received)
    : lock_(std::move(listening.lock)),
      socket_(std::move(listening.socket)),
      socketPath_(std::move(listening.socketPath)),
      recordPath_(std::move(listening.recordPath)),
      received_(std::move(received)) {
    ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);
    // Made only after the socket is non-blocking, since acceptWaiting accepts until the queue is
    // empty and would otherwise block the main thread.
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
}

InstanceListener::~InstanceListener() {
    // Accepting stops first, then the clients go while the members they refer to still exist.
    notifier_.reset();
    clients_.clear();
    // While the lock is still held, so neither path can be another instance's yet.
    ::unlink(recordPath_.c_str());
    ::unlink(socketPath_.c_str());
}

std::size_t InstanceListener::heldClients() const {
    // Closing clients stay in the map until their deferred erase, so its size would count too
    // many.
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& entry) { return !entry.second->closing(); }));
}

void InstanceListener::acceptWaiting() {
    for (int accepted = 0; accepted < maxAcceptsPerWake; ++accepted) {
        UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection) {
            // These two concern a signal or a single peer that gave up, so accepting goes on.
            // Other errors, EAGAIN for an empty queue among them, end the pass.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // Leaving the iteration closes the connection, before it takes a place or pushes out a
        // held one.
        if (!peerIsSameUser(connection.get())) continue;
        makeRoom();
        // Ids only rise, which is what makes the map's order the order of arrival that makeRoom
        // relies on.
        const std::uint64_t id = nextClient_++;
        clients_.emplace(id, std::make_unique<Client>(std::move(connection), *this, id));
    }
}

// Closes the oldest silent connection (or else the oldest) until a newcomer fits.
void InstanceListener::makeRoom() {
    // close() marks its client at once, so the count falls in each round although the erase comes
    // later.
    while (heldClients() >= maxClients) {
        Client* victim = nullptr;
        for (const auto& [id, client] : clients_) {
            if (client->closing()) continue;
            // The first client not closing is the oldest; it is the one closed if no silent one
            // turns up.
            if (victim == nullptr) victim = client.get();
            if (client->silent()) {
                victim = client.get();
                break;
            }
        }
        // Never null here: the loop runs only while clients that are not closing are held, and the
        // search finds one of them.
        victim->close();
    }
}

}  // namespace corvanta
