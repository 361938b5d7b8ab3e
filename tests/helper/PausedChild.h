#pragma once

#include <functional>
#include <string>

namespace corvanta {

// Runs `body` in a child traced by the caller and calls `meanwhile` once, while the child stands
// still just after its first system call number `syscallNumber` returned; so a test can change
// the disk at exactly that moment. Returns what the body returned, or a text starting with "skip: "
// when the child cannot be traced here.
std::string runPausedAfterSyscall(long syscallNumber, const std::function<std::string()>& body,
                                  const std::function<void()>& meanwhile);

}  // namespace corvanta
