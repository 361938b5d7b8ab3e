/*
 * Answers whether a user is root or belongs to the administrator group, by comparing group numbers
 * rather than names. The user's record gives the name and primary group that the group-list lookup
 * needs, and the administrator group's name is resolved to its number in between. Any lookup that
 * fails or finds nothing ends in a refusal.
 */
#include "shared/HelperCallerPolicy.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::HelperCallerPolicy {
namespace {

// The databases' records are read into buffers that grow on ERANGE up to this size.
constexpr std::size_t largestRecordBuffer = std::size_t{1} << 20;
// More groups than the kernel lets one process hold is a malformed database.
constexpr int largestGroupCount = 65536;

// sysconf answers -1 when it has no suggestion; 4096 bytes then serve as the starting size.
std::vector<char> recordBuffer(int sizeHint) {
    const long suggested = ::sysconf(sizeHint);
    return std::vector<char>(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
}

struct UserRecord {
    std::string name;
    gid_t primaryGroup;
};

std::optional<UserRecord> userRecord(uid_t uid) {
    std::vector<char> buffer = recordBuffer(_SC_GETPW_R_SIZE_MAX);
    for (;;) {
        passwd record{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found);
        // Doubling stops once the buffer has reached the limit; a further ERANGE then falls
        // through to the failure return.
        if (error == ERANGE && buffer.size() < largestRecordBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || record.pw_name == nullptr) return std::nullopt;
        // The record's name points into the local buffer, so it is copied into a string before the
        // buffer is freed.
        return UserRecord{record.pw_name, record.pw_gid};
    }
}

std::optional<gid_t> groupNamed(const std::string& name) {
    std::vector<char> buffer = recordBuffer(_SC_GETGR_R_SIZE_MAX);
    for (;;) {
        group record{};
        group* found = nullptr;
        const int error = ::getgrnam_r(name.c_str(), &record, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < largestRecordBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr) return std::nullopt;
        return record.gr_gid;
    }
}

// Starts with room for 32 groups and retries with the reported number: for a user in 40 groups the
// first call fails with `found` at 40 and the second fits.
std::optional<std::vector<gid_t>> groupsOf(const UserRecord& user) {
    int count = 32;
    for (;;) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        int found = count;
        if (::getgrouplist(user.name.c_str(), user.primaryGroup, groups.data(), &found) >= 0) {
            groups.resize(static_cast<std::size_t>(std::clamp(found, 0, count)));
            return groups;
        }
        // Too small: `found` now holds the number needed.
        if (found <= count || found > largestGroupCount) return std::nullopt;
        // Here `found` exceeds `count`, so each retry is larger and the loop must end.
        count = found;
    }
}

}  // namespace

bool mayUseHelper(uid_t uid) {
    // Root passes before any lookup, so it is accepted even when the databases cannot be read.
    if (uid == 0) return true;
    const auto user = userRecord(uid);
    if (!user) return false;
    const auto administrators = groupNamed(std::string(administratorGroup));
    if (!administrators) return false;
    const auto groups = groupsOf(*user);
    return groups && std::ranges::find(*groups, *administrators) != groups->end();
}

}  // namespace corvanta::HelperCallerPolicy
