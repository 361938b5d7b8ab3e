/*
 * Builds a throwaway root file system in a child process, runs a scenario inside it and brings the
 * resulting lines back. runInPrivateRoot has the child mount and fill a tmpfs, enter it and write
 * one JSON object, holding either the lines or a reason to skip, into a memory file that the
 * parent parses. The tree has to be complete before it is entered, because the bind mounts name
 * their sources by host paths. Within a scenario, runAs uses the same capture for plain text from
 * a further child that gives up root first.
 */
#include "tests/helper/PrivateRoot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UniqueFd.h"
#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// A set-up step failed: the reason goes to the parent, which skips.
struct SetUpFailure {
    std::string reason;
};

// The reason quotes errno as it stands now, so call this directly on the result of a system call.
void check(bool succeeded, const std::string& what) {
    if (!succeeded) throw SetUpFailure{what + ": " + std::strerror(errno)};
}

// The umask cuts the mode given to mkdir, so chmod sets it again: under umask 022, 01777 would
// otherwise end as 01755. A folder that already exists counts as a failure, and its parent has to
// exist.
void makeFolder(const std::string& path, mode_t mode, uid_t uid = 0, gid_t gid = 0) {
    check(::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) == 0 &&
              ::chown(path.c_str(), uid, gid) == 0,
          "mkdir " + path);
}

// Unlike makeFolder, this accepts folders that are already there: for "/opt/corvanta" it passes
// over the existing /opt and creates only the last one.
void makeFolders(const std::string& root, const std::string& path) {
    std::string current = root;
    for (const auto& component : paths::pathComponents(path)) {
        if (component == "/") continue;
        current += "/" + component;
        if (::mkdir(current.c_str(), 0755) != 0) check(errno == EEXIST, "mkdir " + current);
    }
}

void writeText(const std::string& path, const std::string& text) {
    check(writeFileAtomically(path, text, 0644).ok(), "write " + path);
}

// Makes `target` (a path inside the new root) show the host file `source`, read-only.
void bindFile(const std::string& source, const std::string& root, const std::string& target) {
    makeFolders(root, paths::deletingLastPathComponent(target));
    // A file can only be bind-mounted over an existing file, so an empty one is created first for
    // the mount to cover.
    UniqueFd placeholder(::open((root + target).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0755));
    check(placeholder.valid(), "create " + target);
    check(::mount(source.c_str(), (root + target).c_str(), nullptr, MS_BIND, nullptr) == 0, "bind " + source);
    // The kernel ignores the read-only flag while it makes a bind mount; only this second call, a
    // remount, applies it.
    check(::mount(nullptr, (root + target).c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0,
          "read-only " + target);
}

// The host's programs and libraries, so that executables run inside the new root.
void shareHostPrograms(const std::string& root) {
    for (const char* name : {"bin", "sbin", "lib", "lib32", "lib64", "libx32", "usr"}) {
        const std::string host = std::string("/") + name;
        struct stat info {};
        if (::lstat(host.c_str(), &info) != 0) continue;
        // Where the host's /bin is a link to usr/bin, the link itself is copied; inside the new
        // root it then leads to the shared /usr.
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            // readlink does not terminate the text, so the string is built from the returned
            // length.
            const ssize_t length = ::readlink(host.c_str(), target, sizeof target - 1);
            check(length > 0, "readlink " + host);
            check(::symlink(std::string(target, static_cast<std::size_t>(length)).c_str(), (root + host).c_str()) == 0,
                  "symlink " + host);
            continue;
        }
        makeFolder(root + host, 0755);
        check(::mount(host.c_str(), (root + host).c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0, "bind " + host);
        check(::mount(nullptr, (root + host).c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0,
              "read-only " + host);
    }
}

void writeUserDatabase(const std::string& root) {
    std::string passwd = "root:x:0:0:root:/var/root:/bin/sh\n";
    std::string group = "root:x:0:\n";
    std::string administrators;
    const struct {
        const char* name;
        TestUser user;
    } users[] = {{"tester", tester}, {"other", other}, {"homeless", homeless},
                 {"lost", lost},     {"squatter", squatter}, {"roothomed", rootHomed},
                 {"drifter", drifter}, {"keeper", keeper}, {"outsider", outsider}, {"nomad", nomad}};
    for (const auto& [name, user] : users) {
        // For tester this gives "tester:x:4242:4242::/Users/tester:/bin/sh". The users get their
        // lines even where the home folder is missing or belongs to someone else; unknownUID gets
        // none.
        passwd += std::string(name) + ":x:" + std::to_string(user.uid) + ":" + std::to_string(user.gid) + "::" +
                  user.home + ":/bin/sh\n";
        group += std::string(name) + ":x:" + std::to_string(user.gid) + ":\n";
        // The user and his own group are already written at this point; only the membership in
        // "sudo" is left out.
        if (user.uid == outsider.uid) continue;
        administrators += (administrators.empty() ? "" : ",") + std::string(name);
    }
    group += "sudo:x:27:" + administrators + "\n";
    makeFolder(root + "/etc", 0755);
    writeText(root + "/etc/passwd", passwd);
    writeText(root + "/etc/group", group);
    // Restricts user and group lookups to the two files above, so that no other source of accounts
    // is asked.
    writeText(root + "/etc/nsswitch.conf", "passwd: files\ngroup: files\n");
}

std::string ownExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    check(length > 0, "readlink /proc/self/exe");
    return std::string(path, static_cast<std::size_t>(length));
}

void buildRoot(const std::string& root) {
    // This also makes the folder a mount point, which pivot_root demands of a new root.
    check(::mount("corvanta-root", root.c_str(), "tmpfs", 0, "mode=0755") == 0, "mount tmpfs");
    shareHostPrograms(root);
    writeUserDatabase(root);
    // Parents come before their children, since makeFolder creates one level only: /var has to
    // precede /var/db.
    for (const char* folder : {"/proc", "/dev", "/run", "/opt", "/var", "/var/db", "/var/root", "/Applications",
                               "/Users"})
        makeFolder(root + folder, 0755);
    makeFolder(root + "/tmp", 01777);
    makeFolder(root + "/Applications/Utilities", 0755);
    makeFolder(root + "/var/db/receipts", 0755);
    // The homes of homeless and lost are left out on purpose: one is "/" itself, the other has to
    // be missing.
    makeFolder(root + tester.home, 0700, tester.uid, tester.gid);
    makeFolder(root + other.home, 0700, other.uid, other.gid);
    // Owned by other, not by squatter, which is what makes this home unusable for its user.
    makeFolder(root + squatter.home, 0700, other.uid, other.gid);
    makeFolder(root + rootHomed.home, 0755);
    makeFolder(root + keeper.home, 0755, keeper.uid, keeper.gid);
    // Lies in /tmp, so /tmp has to be made first.
    makeFolder(root + drifter.home, 0700, drifter.uid, drifter.gid);
    makeFolder(root + outsider.home, 0700, outsider.uid, outsider.gid);
    // The parent folder belongs to nomad too, which gives him the right to rename or replace his
    // home inside it.
    makeFolder(root + paths::deletingLastPathComponent(nomad.home), 0755, nomad.uid, nomad.gid);
    makeFolder(root + nomad.home, 0700, nomad.uid, nomad.gid);
    check(::mount("/proc", (root + "/proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0, "bind /proc");
    check(::mount("/dev", (root + "/dev").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0, "bind /dev");
    bindFile(ownExecutable(), root, CORVANTA_TRUSTED_CLIENT_EXECUTABLE);
    bindFile(CORVANTA_HELPER_EXECUTABLE, root, privateHelperExecutable);
    bindFile(CORVANTA_FOREIGN_PEER_EXECUTABLE, root, privateForeignPeerExecutable);
    bindFile(CORVANTA_TRASH_RENAME_EXECUTABLE, root, privateTrashRenameExecutable);
}

// Makes the new root the root of the namespace, so that no process in it counts as chrooted (a
// chrooted process may not make a user namespace); a plain chroot where the old root cannot be
// pivoted away.
void enterRoot(const std::string& root) {
    check(::chdir(root.c_str()) == 0, "chdir " + root);
    // With "." for both arguments the old root ends up stacked on top of the new one at the same
    // place, so unmounting "." removes the old root. The unmount has to be a lazy one, as the old
    // root is still in use.
    if (::syscall(SYS_pivot_root, ".", ".") == 0) {
        check(::umount2(".", MNT_DETACH) == 0 && ::chdir("/") == 0, "detach the old root");
        return;
    }
    check(::chroot(".") == 0 && ::chdir("/") == 0, "chroot");
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

// Runs `body` in a forked child and returns the text it wrote, with its exit status. The text
// goes through a memory file rather than a pipe, so no reader thread is running at the fork.
std::pair<std::string, int> runCapturing(const std::function<std::string()>& body,
                                         const std::function<int(const std::function<int()>&)>& start) {
    UniqueFd output(::memfd_create("corvanta-child-output", MFD_CLOEXEC));
    if (!output) return {"memfd_create failed", -1};
    const int status = start([&] {
        writeAll(output.get(), body());
        return 0;
    });
    std::string text;
    char buffer[65536];
    // The child shares the file offset and leaves it at the end of what it wrote, so a plain read
    // would find nothing; pread starts from an offset of its own.
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(output.get(), buffer, sizeof buffer, offset);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return {text, status};
}

}  // namespace

PrivateRootRun runInPrivateRoot(const std::function<std::vector<std::string>()>& scenario) {
    if (::geteuid() != 0) return {"the private root needs root to mount file systems", {}};
    TemporaryFolder mountPoint;
    const auto [text, status] = runCapturing(
        [&]() -> std::string {
            try {
                buildRoot(mountPoint.path());
                enterRoot(mountPoint.path());
            } catch (const SetUpFailure& failure) {
                return Json{{"skip", failure.reason}}.dump();
            }
            // The scenario runs outside the try block, so that only a failed set-up can turn into
            // a skip.
            return Json{{"lines", scenario()}}.dump();
        },
        runInPrivateMountNamespace);
    if (status == childCannotSetUp) return {"no private mount namespace here (unshare or mount refused)", {}};
    const auto parsed = parseJson(text);
    // An abnormal end is handed back as a line, not as a skip reason, so a test comparing the
    // lines fails instead of passing over it.
    if (status != 0 || !parsed || !parsed.value().is_object())
        return {std::nullopt, {"the private root ended abnormally (status " + std::to_string(status) + ")"}};
    if (parsed.value().contains("skip")) return {parsed.value()["skip"].get<std::string>(), {}};
    return {std::nullopt, parsed.value()["lines"].get<std::vector<std::string>>()};
}

std::string runAs(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
    // Privileges are dropped in a child of their own, so the scenario stays root and can call this
    // again for another user.
    const auto [text, status] = runCapturing(
        [&]() -> std::string {
            if (uid != 0 && !dropPrivilegesTo(uid, gid)) return "child failed: cannot drop privileges";
            return body();
        },
        runInChild);
    return status == 0 ? text : "child failed: status " + std::to_string(status);
}

}  // namespace corvanta
