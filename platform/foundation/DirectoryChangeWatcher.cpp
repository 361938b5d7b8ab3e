#include "platform/foundation/DirectoryChangeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace corvanta {

std::unique_ptr<DirectoryChangeWatcher> DirectoryChangeWatcher::start(const std::string& folderPath,
                                                                      std::function<void()> onChange) {
    UniqueFd events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    UniqueFd stopSignal(::eventfd(0, EFD_CLOEXEC));
    if (!events || !stopSignal) return nullptr;
    constexpr std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    if (::inotify_add_watch(events.get(), folderPath.c_str(), mask) < 0) return nullptr;
    return std::unique_ptr<DirectoryChangeWatcher>(
        new DirectoryChangeWatcher(std::move(events), std::move(stopSignal), std::move(onChange)));
}

DirectoryChangeWatcher::DirectoryChangeWatcher(UniqueFd events, UniqueFd stopSignal, std::function<void()> onChange)
    : events_(std::move(events)), stopSignal_(std::move(stopSignal)), onChange_(std::move(onChange)) {
    thread_ = std::thread([this] { watch(); });
}

DirectoryChangeWatcher::~DirectoryChangeWatcher() {
    const std::uint64_t one = 1;
    while (::write(stopSignal_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void DirectoryChangeWatcher::watch() {
    // Only the fact of a change matters, so each batch is drained and reported once.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        pollfd watched[2] = {{events_.get(), POLLIN, 0}, {stopSignal_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        if (watched[0].revents & (POLLERR | POLLNVAL)) return;
        bool changed = false;
        while (::read(events_.get(), buffer.data(), buffer.size()) > 0) changed = true;
        if (changed) onChange_();
    }
}

}  // namespace corvanta
