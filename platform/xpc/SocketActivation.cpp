/*
 * Takes over a listening socket that a service manager left open in this process, checking first
 * the environment variables that announce it and then the descriptor itself. The descriptor gets
 * an owner only after each check has passed, so a failure leaves it open and unowned.
 */
#include "platform/xpc/SocketActivation.h"

#include <fcntl.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/xpc/UnixSocket.h"

namespace corvanta {
namespace {

// The whole text is the decimal number `expected` (a positive value), with nothing around it.
bool parsesAs(const char* text, long long expected) {
    if (text == nullptr) return false;
    const std::string_view digits(text);
    long long value = 0;
    // from_chars accepts no leading space or plus sign and stops at the first character that does
    // not fit, so "1 " fails the end check.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value == expected;
}

}  // namespace

Result<UniqueFd, std::string> takeActivatedListeningSocket(const EnvironmentReader& environment, pid_t self) {
    // The variables may have been inherited from a parent process they were meant for.
    if (!parsesAs(environment("LISTEN_PID"), self)) return fail(std::string("no socket was handed over"));
    if (!parsesAs(environment("LISTEN_FDS"), 1)) return fail(std::string("expected exactly one socket"));
    if (!isListeningUnixStreamSocket(firstActivatedFd))
        return fail(std::string("the socket handed over is not a listening Unix stream socket"));
    if (::fcntl(firstActivatedFd, F_SETFD, FD_CLOEXEC) != 0) return fail(std::string(std::strerror(errno)));
    return UniqueFd(firstActivatedFd);
}

}  // namespace corvanta
