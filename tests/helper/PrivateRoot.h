#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The people of the private root's user database.
struct TestUser {
    uid_t uid;
    gid_t gid;
    const char* home;
};
// An ordinary user with a home folder of its own (no Trash yet).
inline constexpr TestUser tester{4242, 4242, "/Users/tester"};
// Another user, owner of its own home and of "squatter"'s.
inline constexpr TestUser other{4243, 4243, "/Users/other"};
// Users whose home folder is unusable: "/" as home, a missing folder, a folder owned by `other`,
// a folder owned by root.
inline constexpr TestUser homeless{4244, 4244, "/"};
inline constexpr TestUser lost{4245, 4245, "/Users/lost"};
inline constexpr TestUser squatter{4246, 4246, "/Users/squatter"};
inline constexpr TestUser rootHomed{4247, 4247, "/Users/roothomed"};
// An ordinary user whose home folder lies in the shared /tmp, where they may swap it for a link.
inline constexpr TestUser drifter{4248, 4248, "/tmp/drifter"};
// An ordinary user with a home folder of its own, for tests that lock it.
inline constexpr TestUser keeper{4249, 4249, "/Users/keeper"};
// An ordinary user outside the administrators' group (every user but him belongs to it).
inline constexpr TestUser outsider{4250, 4250, "/Users/outsider"};
// An ordinary user whose home folder lies in a folder of his own, where he may swap it for a link.
inline constexpr TestUser nomad{4251, 4251, "/Users/nomads/nomad"};
// No record at all.
inline constexpr uid_t unknownUID = 4299;

// Where the private root puts the programs under test.
inline constexpr char privateHelperExecutable[] = "/opt/corvanta/com.dwo.corvanta.helper";
inline constexpr char privateForeignPeerExecutable[] = "/opt/corvanta/foreign-peer";
inline constexpr char privateTrashRenameExecutable[] = "/opt/corvanta/corvanta-trash-rename";

struct PrivateRootRun {
    std::optional<std::string> skipReason;  // the machine does not allow the set-up
    std::vector<std::string> lines;          // what the scenario returned
};

// Runs `scenario` as root in a forked child with a private mount namespace whose root (pivoted to, so
// that the scenario may make user namespaces) is a fresh tmpfs shaped like a Mac: /Applications (with /Applications/Utilities), /var/db/receipts and
// /Users on the one volume, the users above in /etc/passwd (all but `outsider` in the "sudo"
// group of /etc/group), the host's programs and libraries
// read-only, /proc and /dev, the trusted client (this test executable) at the application's
// installed path, and the helper, the foreign peer and the administrator command's rename step
// under /opt/corvanta. Everything vanishes with the child; the caller's file systems are never touched.
PrivateRootRun runInPrivateRoot(const std::function<std::vector<std::string>()>& scenario);

// Inside the private root: runs `body` in a child with the identity of `user` (or root for uid 0)
// and returns what the body returned, or a text starting with "child failed" when it did not finish.
std::string runAs(uid_t uid, gid_t gid, const std::function<std::string()>& body);

}  // namespace corvanta
