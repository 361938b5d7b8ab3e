/*
 * Watches a folder and its parent through one inotify descriptor and reports changes through a
 * callback. The constructor sets up the watches and starts a thread, which then loops: wait, drain
 * the events, restore missing watches, call back. A watch number of -1 means missing, so the event
 * reader merely drops watches and arm() sets them up again. Once the thread runs, it alone touches
 * the watch state, so that state needs no lock. The destructor signals an eventfd and joins the
 * thread.
 */
#include "platform/foundation/DirectoryChangeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

constexpr std::uint32_t parentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// Not through a link: the folder itself is watched, as it is listed.
constexpr std::uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// Any of these means that the watch no longer stands for what is at the path.
constexpr std::uint32_t folderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}  // namespace

std::unique_ptr<DirectoryChangeWatcher> DirectoryChangeWatcher::start(const std::string& folderPath,
                                                                      std::function<void()> onChange, Note note) {
    // Made before the object, so a running thread can be told to stop.
    UniqueFd stopSignal(::eventfd(0, EFD_CLOEXEC));
    if (!stopSignal) {
        if (note) note("cannot watch " + folderPath + ": " + std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<DirectoryChangeWatcher>(
        new DirectoryChangeWatcher(folderPath, std::move(stopSignal), std::move(onChange), std::move(note)));
}

DirectoryChangeWatcher::DirectoryChangeWatcher(std::string folderPath, UniqueFd stopSignal,
                                               std::function<void()> onChange, Note note)
    : folderPath_(std::move(folderPath)),
      parentPath_(paths::deletingLastPathComponent(folderPath_)),
      folderName_(paths::lastPathComponent(folderPath_)),
      stopSignal_(std::move(stopSignal)),
      onChange_(std::move(onChange)),
      note_(std::move(note)) {
    // The first watch is set up before this returns, so that nothing that happens afterwards is missed.
    bool appeared = false;
    // `appeared` is discarded: a folder that is already there at the start is not reported as a
    // change.
    armed_ = arm(appeared);
    thread_ = std::thread([this] { watch(); });
}

DirectoryChangeWatcher::~DirectoryChangeWatcher() {
    const std::uint64_t one = 1;
    // The write makes the eventfd readable, which ends the thread's poll; an interrupted write is
    // repeated.
    while (::write(stopSignal_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    // The watcher must not be destroyed from within `onChange`, as the thread would then be
    // joining itself.
    thread_.join();
}

void DirectoryChangeWatcher::fail(const std::string& what, int code) {
    const std::string line = "cannot watch " + what + ": " + std::strerror(code) + "; trying again";
    // A retry that fails in the same way stays quiet; a different failure, or one after a success,
    // is noted.
    if (lastFailure_ == line) return;
    lastFailure_ = line;
    if (note_) note_(line);
}

bool DirectoryChangeWatcher::arm(bool& appeared) {
    // Each step is skipped when already done, so this can run after every wake-up.
    if (!events_) {
        events_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!events_) {
            fail(folderPath_, errno);
            return false;
        }
    }
    if (parentWatch_ < 0) {
        // The parent comes before the folder: a folder created between the two calls is then
        // reported by the parent's watch. In the other order it would go unnoticed.
        parentWatch_ = ::inotify_add_watch(events_.get(), parentPath_.c_str(), parentMask);
        if (parentWatch_ < 0) {
            fail(parentPath_, errno);
            return false;
        }
    }
    if (folderWatch_ < 0) {
        folderWatch_ = ::inotify_add_watch(events_.get(), folderPath_.c_str(), folderMask);
        if (folderWatch_ < 0) {
            // Not there yet: its parent tells when it is.
            if (errno == ENOENT) {
                // A missing folder is no failure. Returning true lets the thread wait for the
                // parent's event without a timeout.
                lastFailure_.reset();
                return true;
            }
            fail(folderPath_, errno);
            return false;
        }
        appeared = true;
    }
    lastFailure_.reset();
    return true;
}

void DirectoryChangeWatcher::dropFolderWatch() {
    if (folderWatch_ >= 0) (void)::inotify_rm_watch(events_.get(), folderWatch_);
    // Events still queued under the old number then match neither watch and are skipped.
    folderWatch_ = -1;
}

bool DirectoryChangeWatcher::readEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool changed = false;
    for (;;) {
        // The descriptor does not block, so the loop ends when the queue is empty.
        const ssize_t length = ::read(events_.get(), buffer.data(), buffer.size());
        if (length <= 0) break;
        const auto size = static_cast<std::size_t>(length);
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= size;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            const std::size_t next = offset + sizeof(inotify_event) + event.len;
            if (next > size) break;
            // The kernel pads the name with zeros up to event.len; strnlen cuts them off and gives
            // an empty name when the length is 0.
            const std::string_view name(buffer.data() + offset + sizeof(inotify_event),
                                        ::strnlen(buffer.data() + offset + sizeof(inotify_event), event.len));
            offset = next;
            // Tested first because an overflow event carries the watch number -1, which is also
            // the value of a missing folder watch.
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: look at the folder afresh.
                dropFolderWatch();
                changed = true;
            } else if (event.wd == folderWatch_) {
                if (event.mask & folderGone) {
                    // The kernel has already removed this watch, so its number is cleared first
                    // and dropFolderWatch has nothing to remove.
                    if (event.mask & IN_IGNORED) folderWatch_ = -1;
                    dropFolderWatch();
                }
                changed = true;
            } else if (event.wd == parentWatch_) {
                if (event.mask & IN_IGNORED) {
                    // Both watches are dropped, so arm() rebuilds them in order; finding the
                    // folder again then counts as a change.
                    parentWatch_ = -1;
                    dropFolderWatch();
                } else if (name == folderName_) {
                    // Created, deleted, moved in or away, or replaced: watch whatever is there now.
                    dropFolderWatch();
                    changed = true;
                }
            }
        }
    }
    return changed;
}

void DirectoryChangeWatcher::watch() {
    constexpr int retryMilliseconds = static_cast<int>(std::chrono::milliseconds(retryInterval).count());
    bool complete = armed_;
    for (;;) {
        // poll skips a negative descriptor, so without inotify only the stop signal or the retry
        // timeout ends the wait.
        pollfd watched[2] = {{events_ ? events_.get() : -1, POLLIN, 0}, {stopSignal_.get(), POLLIN, 0}};
        if (::poll(watched, 2, complete ? -1 : retryMilliseconds) < 0) {
            if (errno == EINTR) continue;
            fail(folderPath_, errno);
            return;
        }
        // Checked before the events, so a change already waiting does not lead to a callback once
        // stopping is signalled.
        if (watched[1].revents != 0) return;
        bool changed = false;
        if (events_ && (watched[0].revents & POLLIN)) changed = readEvents();
        bool appeared = false;
        // Watches are restored before the callback, so changes made while it looks at the folder
        // are queued for the next round.
        complete = arm(appeared);
        if (changed || appeared) onChange_();
    }
}

}  // namespace corvanta
