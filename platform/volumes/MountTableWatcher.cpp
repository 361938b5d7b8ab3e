/*
 * Runs a thread that sleeps in poll on two descriptors: the mount table and an eventfd used as the
 * stop signal. A table change leads to onChange on that thread; the destructor's write to the
 * eventfd ends the loop, after which the thread is joined. onChange must therefore not destroy the
 * watcher, as the thread would then have to join itself.
 */
#include "platform/volumes/MountTableWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace corvanta {

std::unique_ptr<MountTableWatcher> MountTableWatcher::start(std::function<void()> onChange,
                                                             const std::string& tablePath) {
    UniqueFd table(::open(tablePath.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd stopSignal(::eventfd(0, EFD_CLOEXEC));
    if (!table || !stopSignal) return nullptr;
    return std::unique_ptr<MountTableWatcher>(
        new MountTableWatcher(std::move(table), std::move(stopSignal), std::move(onChange)));
}

MountTableWatcher::MountTableWatcher(UniqueFd table, UniqueFd stopSignal, std::function<void()> onChange)
    : table_(std::move(table)), stopSignal_(std::move(stopSignal)), onChange_(std::move(onChange)) {
    // Started in the body, once the descriptors and the callback are in place, because watch uses
    // them at once.
    thread_ = std::thread([this] { watch(); });
}

MountTableWatcher::~MountTableWatcher() {
    const std::uint64_t one = 1;
    // An interrupted write is repeated: if the signal were lost, join would wait for a thread
    // still asleep in poll.
    while (::write(stopSignal_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void MountTableWatcher::watch() {
    // The kernel flags the table with POLLPRI (and POLLERR) once per change; poll itself
    // consumes the flag, so the table need not be read again.
    for (;;) {
        pollfd watched[2] = {{table_.get(), POLLPRI, 0}, {stopSignal_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the table, so a change that arrives together with the stop signal is not
        // reported.
        if (watched[1].revents != 0) return;
        if (watched[0].revents & (POLLPRI | POLLERR)) onChange_();
        if (watched[0].revents & POLLNVAL) return;
    }
}

}  // namespace corvanta
