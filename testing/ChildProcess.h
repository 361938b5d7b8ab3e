#pragma once

#include <sys/types.h>

#include <functional>

namespace corvanta {

// Runs `body` in a forked child and returns its exit status (-1 when it did not exit normally).
// Lets a test change process-wide state (identity, mount namespace) without touching the runner.
int runInChild(const std::function<int()>& body);

// The exit status of a child that could not set up what the test needs (the test then skips).
inline constexpr int childCannotSetUp = 77;

// Runs `body` in a forked child that has its own, private mount namespace, so that the file systems it
// mounts vanish with it. Gives childCannotSetUp when the namespace cannot be made (no privilege).
int runInPrivateMountNamespace(const std::function<int()>& body);

// In a child: drops supplementary groups, then group and user id, for good. False when any step fails.
bool dropPrivilegesTo(uid_t uid, gid_t gid);

}  // namespace corvanta
