#pragma once

#include <sys/types.h>

#include <functional>

namespace corvanta {

// Runs `body` in a forked child and returns its exit status (-1 when it did not exit normally).
// Lets a test change process-wide state (identity, mount namespace) without touching the runner.
int runInChild(const std::function<int()>& body);

// In a child: drops supplementary groups, then group and user id, for good. False when any step fails.
bool dropPrivilegesTo(uid_t uid, gid_t gid);

}  // namespace corvanta
