#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/xpc/XpcRequest.h"
#include "shared/CVMoveResult.h"

namespace corvanta {

// Fixture builders for the private root; they run as root and report nothing (what a test
// then observes shows a failed step).
void makeFolderOwned(const std::string& path, uid_t uid, mode_t mode = 0755);
void makeFileOwned(const std::string& path, uid_t uid, const std::string& content = "x");
// An application bundle: Contents/Info.plist, Contents/MacOS/<name>, a symbolic link
// Contents/Link and two hard links Contents/Resources/pair-a and pair-b of one file.
void makeBundle(const std::string& path, uid_t uid);

// The owner of the entry at `path` (not following a final link), or -1 when it is missing.
long ownerOf(const std::string& path);
bool exists(const std::string& path);
// The entries of a folder, sorted.
std::vector<std::string> entriesOf(const std::string& path);

// One request to the helper socket, sent as the given user and waiting at most `wait`; the reply
// body, or "closed" when the connection closed without a reply, or the transport's description of
// another failure.
std::string askHelper(uid_t uid, gid_t gid, const XpcRequest& request,
                      std::chrono::milliseconds wait = std::chrono::seconds(60));
// A reply body read as results, one line each: "<source> -> <trashed or message>".
std::vector<std::string> describeResults(const std::string& body);

// The helper program started on a socket handed over as the service manager would; stopped
// (by its process id) when dropped.
class RunningHelper {
public:
    RunningHelper();
    ~RunningHelper();
    RunningHelper(const RunningHelper&) = delete;
    RunningHelper& operator=(const RunningHelper&) = delete;
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace corvanta
