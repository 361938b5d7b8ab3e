/*
 * Tests the taking over of a listening socket passed in by systemd-style socket activation. Each
 * case runs in a child process, because it replaces whatever is open at a fixed descriptor number
 * and depends on the process id. The child puts one kind of descriptor there, supplies the LISTEN
 * variables through a lookup function and turns the outcome into its exit status, which the parent
 * compares with the case's expectation.
 */
#include "platform/xpc/SocketActivation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include <gtest/gtest.h>

#include "platform/xpc/UnixSocket.h"
#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

enum class HandedOver { listeningSocket, connectedSocket, datagramSocket, regularFile, nothing };

// Makes one descriptor of the wanted kind. Apart from the listening socket, the kinds are each
// wrong in one respect: connected instead of listening, datagram instead of stream, a file instead
// of a socket, or nothing open.
UniqueFd makeDescriptor(HandedOver kind, const std::string& folder) {
    switch (kind) {
    case HandedOver::listeningSocket: return listenOnUnixSocket(folder + "/s.sock", 0666).value();
    case HandedOver::connectedSocket: {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return UniqueFd();
        ::close(fds[1]);
        return UniqueFd(fds[0]);
    }
    case HandedOver::datagramSocket: return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM, 0));
    case HandedOver::regularFile: return UniqueFd(::open((folder + "/file").c_str(), O_CREAT | O_RDWR, 0600));
    case HandedOver::nothing: return UniqueFd();
    }
    return UniqueFd();
}

struct ActivationCase {
    const char* name;
    HandedOver handedOver;
    std::map<std::string, std::string> environment;  // "self" stands for the child's pid
    bool accepted;
};

// Exit status of the child: 0 accepted (and close-on-exec set), 1 refused, 2 set-up failed.
int activateInChild(const ActivationCase& test, const std::string& folder) {
    return runInChild([&] {
        ::close(firstActivatedFd);
        // The close above frees the fixed number, and new descriptors take the lowest free one, so
        // this may land there by itself.
        UniqueFd handed = makeDescriptor(test.handedOver, folder);
        // When it did land there, release keeps handed from closing a descriptor that
        // takeActivatedListeningSocket is to own. Otherwise dup2 makes a copy, and handed closes
        // just the original. An empty handed does neither and leaves the number closed.
        if (handed.get() == firstActivatedFd) handed.release();
        else if (handed && ::dup2(handed.get(), firstActivatedFd) != firstActivatedFd) return 2;
        std::map<std::string, std::string> environment = test.environment;
        for (auto& [name, value] : environment)
            if (value == "self") value = std::to_string(::getpid());
        // Stands in for getenv, so the real environment stays untouched. The pointers it returns
        // lead into the map, which must outlive the call and not change during it.
        const auto reader = [&](const char* name) -> const char* {
            const auto it = environment.find(name);
            return it == environment.end() ? nullptr : it->second.c_str();
        };
        const auto taken = takeActivatedListeningSocket(reader, ::getpid());
        if (!taken) return 1;
        // A copy made by dup2 has close-on-exec cleared, so finding the flag set shows that it was
        // set during the takeover.
        return taken.value().get() == firstActivatedFd && ::fcntl(firstActivatedFd, F_GETFD) == FD_CLOEXEC ? 0 : 2;
    });
}

TEST(SocketActivation, TakesOnlyOneListeningUnixStreamSocketMeantForThisProcess) {
    // One valid case comes first; the others each spoil a single thing about it, either a variable
    // or the descriptor.
    const ActivationCase cases[] = {
        {"handed over", HandedOver::listeningSocket, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "1"}}, true},
        {"no variables", HandedOver::listeningSocket, {}, false},
        {"another process's", HandedOver::listeningSocket, {{"LISTEN_PID", "1"}, {"LISTEN_FDS", "1"}}, false},
        {"pid with junk", HandedOver::listeningSocket, {{"LISTEN_PID", "self "}, {"LISTEN_FDS", "1"}}, false},
        {"two sockets", HandedOver::listeningSocket, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "2"}}, false},
        {"no count", HandedOver::listeningSocket, {{"LISTEN_PID", "self"}}, false},
        {"connected socket", HandedOver::connectedSocket, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "1"}}, false},
        {"datagram socket", HandedOver::datagramSocket, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "1"}}, false},
        {"regular file", HandedOver::regularFile, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "1"}}, false},
        {"closed descriptor", HandedOver::nothing, {{"LISTEN_PID", "self"}, {"LISTEN_FDS", "1"}}, false},
    };
    for (const auto& test : cases) {
        TemporaryFolder folder;
        // Status 2 equals neither expected value, so a failed set-up cannot pass for a refusal.
        EXPECT_EQ(activateInChild(test, folder.path()), test.accepted ? 0 : 1) << test.name;
    }
}

}  // namespace
}  // namespace corvanta
