/*
 * Installs the build with `cmake --install` into temporary folders and checks what a user would
 * meet there: paths, modes, library lookup, the desktop entry, symbols, links and uninstalling.
 * Most tests start from installBuild, then run the installed programs or inspect them with tools
 * such as readelf and ldd. Some work runs as a shell script in a private mount namespace, where
 * the build tree can be made read-only or hidden without other processes noticing. Those scripts
 * exit with 125 when a mount fails, which tells a missing precondition from a failed check. Parts
 * that need root or an optional tool are skipped without it.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/services/BundledPrograms.h"
#include "kit/common/CommandRunner.h"
#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "platform/foundation/ApplicationLocation.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/xpc/PeerTrust.h"
#include "platform/xpc/UnixSocket.h"
#include "platform/xpc/XpcCall.h"
#include "shared/HandoffLink.h"
#include "shared/Identifiers.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// The installed helper, started the way systemd starts it: its listening socket as descriptor 3,
// the client named in its arguments. It runs in a private mount namespace where this test's own
// executable is bind-mounted over the installed application, so this process counts as that
// application. Stopped when dropped.
class InstalledHelper {
public:
    InstalledHelper(const std::string& helper, const std::string& client, const std::string& socketPath) {
        auto listening = listenOnUnixSocket(socketPath, 0666);
        // Without a socket pid_ stays -1, so the destructor and ended() have nothing to do and the
        // caller's request fails instead.
        if (!listening) return;
        const std::string self = ApplicationLocation::executablePath();
        // $1 is this test's executable, $2 the client path and $3 the helper. Under systemd's
        // convention LISTEN_PID must be the process that takes the descriptors. The final exec
        // keeps the shell's process id, so $$ is still right in the helper, and pid_ names the
        // helper itself.
        const std::string script =
            "/bin/mount --bind \"$1\" \"$2\" || exit 125\nexport LISTEN_PID=$$ LISTEN_FDS=1\nexec \"$3\" " +
            std::string(cvHelperTrustedClientOption) + " \"$2\"";
        // Built before the fork, so that the child has nothing to allocate and goes straight to
        // dup2 and execv.
        const char* const argv[] = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script.c_str(), "sh",
                                    self.c_str(),       client.c_str(), helper.c_str(), nullptr};
        pid_ = ::fork();
        // Taken by the parent and also after a failed fork, which leaves -1 in pid_. Only the
        // child goes on.
        if (pid_ != 0) return;
        // The copy made by dup2 is not close-on-exec, so descriptor 3 survives the chain of execs
        // through unshare and the shell. The child leaves by _exit, which skips the exit handlers
        // and buffered output it inherited from the test process.
        if (::dup2(listening.value().get(), 3) != 3) ::_exit(126);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ~InstalledHelper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Waiting until the child is reaped leaves no zombie behind; a wait cut short by a signal
        // is repeated.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The exit status when the helper (or the namespace around it) already ended.
    std::optional<int> ended() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        // The child is reaped now and its id may be used again, so the destructor must not signal
        // it.
        pid_ = -1;
        // A child killed by a signal has no exit status and gives -1, which cannot be mistaken for
        // 125.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Positive while there is a child to stop and reap, otherwise -1.
    pid_t pid_ = -1;
};

std::string lineStarting(const std::string& text, const std::string& key) {
    // The leading line break keeps "Exec=" from matching inside "TryExec=", but it also means that
    // the very first line of the text is never found. With "a\nExec=b\n" the match is at 1 and the
    // next break at 8, so 8 - 1 - 1 = 6 characters are returned: "Exec=b".
    const auto at = text.find("\n" + key);
    if (at == std::string::npos) return {};
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

std::string buildFolder() {
    const char* build = std::getenv("CORVANTA_TEST_BINARY_DIR");
    // A std::string must not be built from a null pointer. Tests check for the empty result before
    // they install, since the paths derived from it would otherwise start at the root folder.
    return build != nullptr ? build : "";
}

// Runs `script` (with `arguments` as $1...) as root in a private mount namespace; status 125 when
// the namespace could not be set up as the script asks.
CommandResult inPrivateMountNamespace(const std::string& script, const std::vector<std::string>& arguments) {
    // The last "sh" becomes $0, so that the caller's arguments begin at $1.
    std::vector<std::string> argv = {"-m", "/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return CommandRunner().runWithStatus("/usr/bin/unshare", argv);
}

struct Installation {
    int status = 0;
    std::string output;
    std::vector<std::string> manifest;  // the lines of install_manifest.txt
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A line break at the end of the text adds no empty last line, and an empty text gives no
    // lines.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// `cmake --install` of the build to `prefix` with `options`, staged below `destdir` when one is
// given. As root the build tree is read-only meanwhile, but for the list of installed files CMake
// itself writes there.
Installation installBuild(const std::string& prefix, const std::string& destdir = {},
                          const std::vector<std::string>& options = {}) {
    // An inherited DESTDIR would silently move the install, so it is removed first and set again
    // only for a staged one.
    std::vector<std::string> install = {"/usr/bin/env", "-u", "DESTDIR"};
    if (!destdir.empty()) install.push_back("DESTDIR=" + destdir);
    install.insert(install.end(), {CORVANTA_CMAKE_COMMAND, "--install", buildFolder(), "--prefix", prefix});
    install.insert(install.end(), options.begin(), options.end());
    const std::string manifest = buildFolder() + "/install_manifest.txt";
    // Mounting needs root. Without it the install runs directly, and CMake's list is read from the
    // build tree where it was written.
    if (::geteuid() != 0) {
        const CommandResult run = CommandRunner().runWithStatus(install[0], {install.begin() + 1, install.end()});
        return {run.status, run.output, linesOf(readFile(manifest, 1 << 20).valueOr(""))};
    }
    // A bind mount needs an existing target, and the file could no longer be created once the tree
    // is read-only.
    if (!pathExists(manifest)) std::ofstream{manifest};
    TemporaryFolder scratch;
    std::ofstream{scratch.path() + "/manifest"};
    std::vector<std::string> arguments = {buildFolder(), scratch.path() + "/manifest"};
    arguments.insert(arguments.end(), install.begin(), install.end());
    // The build folder is first mounted onto itself, because only a mount of its own can be made
    // read-only without touching the rest of the file system. The scratch list is mounted over it
    // last and, being a separate mount, stays writable. The exec makes CMake's own exit status the
    // result.
    const CommandResult run = inPrivateMountNamespace(
        "build=$1 manifest=$2; shift 2\n"
        "/bin/mount --bind \"$build\" \"$build\" && /bin/mount -o remount,bind,ro \"$build\" &&\n"
        "  /bin/mount --bind \"$manifest\" \"$build/install_manifest.txt\" || exit 125\n"
        "exec \"$@\"",
        arguments);
    // CMake wrote through the mount into the scratch file, so the list is read from there and not
    // from the build tree.
    return {run.status, run.output, linesOf(readFile(scratch.path() + "/manifest", 1 << 20).valueOr(""))};
}

std::string bundleUnder(const std::string& root) {
    // Works for a prefix as it is, and for a staged install when the caller passes the staging
    // folder followed by "/usr".
    return root + "/" + CORVANTA_INSTALL_LIBDIR + "/corvanta/Corvanta.app";
}

// Every ELF file of the bundle: its programs and libraries.
std::vector<std::string> binariesOf(const std::string& bundle) {
    std::vector<std::string> binaries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle)) {
        // is_regular_file follows links, so they are ruled out first; otherwise a library would be
        // listed again under each link that names it.
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        // A file shorter than four bytes leaves zeros here and so cannot match.
        std::string magic(4, '\0');
        std::ifstream(entry.path(), std::ios::binary).read(magic.data(), 4);
        // The literal is in two pieces because E is a hexadecimal digit and would be read as part
        // of the \x escape.
        if (magic == "\x7f" "ELF") binaries.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the list and the messages repeatable.
    std::sort(binaries.begin(), binaries.end());
    return binaries;
}

// The folders a binary's dynamic section asks the loader to search (RUNPATH or RPATH), with
// $ORIGIN resolved; "$ORIGIN" left in place for an entry that does not start with it.
std::vector<std::string> searchFoldersOf(const std::string& binary) {
    const CommandResult dynamic = CommandRunner().runWithStatus("/usr/bin/readelf", {"-d", binary});
    EXPECT_EQ(dynamic.status, 0) << dynamic.output;
    std::vector<std::string> folders;
    std::istringstream lines(dynamic.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos) continue;
        // readelf prints the value in brackets with colons between the folders, so
        // "[$ORIGIN/../Frameworks:/opt/x]" yields two entries.
        const auto open = line.find('[');
        std::istringstream entries(line.substr(open + 1, line.rfind(']') - open - 1));
        for (std::string entry; std::getline(entries, entry, ':');) {
            // For a program in /b/Contents/MacOS, "$ORIGIN/../Frameworks" loses its first 7
            // characters and becomes /b/Contents/MacOS/../Frameworks, then /b/Contents/Frameworks.
            // Without the normalising, a path that climbs out of the bundle with ".." would still
            // begin with the bundle's path and pass the caller's check.
            if (entry.starts_with("$ORIGIN/"))
                entry = std::filesystem::path(std::filesystem::path(binary).parent_path().string() + entry.substr(7))
                            .lexically_normal();
            folders.push_back(entry);
        }
    }
    return folders;
}

// The desktop entry must name the place actually installed to, and the bundled program must be
// found from the executable's own path. As root, the helper is also started from the new place and
// asked for its version over a socket.
TEST(InstalledLayoutTest, AnInstallUnderAnyPrefixFindsItselfThere) {
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder prefix;
    const Installation installed = installBuild(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.output;

    const std::string executable = bundleUnder(prefix.path()) + "/Contents/MacOS/Corvanta";
    const std::string desktop =
        readFile(prefix.path() + "/" + CORVANTA_INSTALL_DATADIR + "/applications/com.dwo.corvanta.desktop", 1 << 16)
            .valueOr("");
    // %U is the desktop-entry field code that the launcher replaces with the links to open.
    // TryExec names a file to look for and takes no arguments.
    EXPECT_EQ(lineStarting(desktop, "Exec="), "Exec=" + executable + " %U");
    EXPECT_EQ(lineStarting(desktop, "TryExec="), "TryExec=" + executable);
    EXPECT_EQ(::access(executable.c_str(), X_OK), 0);
    const std::string pluginKit = BundledPrograms::pluginKit(executable);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(pluginKit.rfind(prefix.path() + "/", 0), 0U) << pluginKit;
    EXPECT_EQ(::access(pluginKit.c_str(), X_OK), 0) << pluginKit;

    if (::geteuid() != 0) GTEST_SKIP() << "the helper runs only as root";
    if (!isRootControlledPath(ApplicationLocation::executablePath(), PathKind::regularFile))
        GTEST_SKIP() << "the test executable is not root's, so it cannot stand in for the installed application";
    TemporaryFolder sockets;
    const std::string socketPath = sockets.path() + "/helper.sock";
    InstalledHelper helper(bundleUnder(prefix.path()) + "/Contents/Library/LaunchServices/" + std::string(cvHelperIdentifier),
                           executable, socketPath);
    // The socket is already listening when the helper is started, so a request sent early waits in
    // the queue until the helper accepts it. The deadline therefore covers the start of unshare,
    // the shell and the helper as well.
    const auto version = callXpcService(socketPath, {"helperVersionWithReply:", {}, false},
                                        std::chrono::steady_clock::now() + 30s);
    // Skipped only when the mount in the script failed. A helper that ended for another reason
    // falls through and is reported by the expectation below.
    if (!version.ok() && helper.ended() == 125) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(version.valueOr("no answer"), cvHelperVersion);
}

// The entry's program is quoted only when it holds a character the desktop-entry rules reserve:
// Debian 12's xdg-open cannot start a quoted one.
TEST(InstalledLayoutTest, TheEntryQuotesItsProgramOnlyWhereTheRulesRequire) {
    struct Case {
        std::string executable;
        std::string exec;
        std::string tryExec;
    };
    // Exec passes through two layers: quoting puts a backslash before ", $, ` and \, then the
    // entry's string rules double each backslash. So $ ends as two backslashes and $, and one
    // backslash ends as four. TryExec has only the second layer, which makes one backslash two. A
    // % is doubled in Exec alone, where it would otherwise begin a field code.
    const std::vector<Case> cases = {
        {"/opt/Corvanta/Corvanta", "/opt/Corvanta/Corvanta", "/opt/Corvanta/Corvanta"},
        {"/opt/100%/ü=é+/C", "/opt/100%%/ü=é+/C", "/opt/100%/ü=é+/C"},
        {"/opt/My Apps/C", "\"/opt/My Apps/C\"", "/opt/My Apps/C"},
        {"/opt/a;b/C", "\"/opt/a;b/C\"", "/opt/a;b/C"},
        {"/opt/it's \"odd\" $HOME `x` \\ 100%/C", "\"/opt/it's \\\\\"odd\\\\\" \\\\$HOME \\\\`x\\\\` \\\\\\\\ 100%%/C\"",
         "/opt/it's \"odd\" $HOME `x` \\\\ 100%/C"},
        {"/opt/line\nfeed/C", "\"/opt/line\\nfeed/C\"", "/opt/line\\nfeed/C"},
    };
    TemporaryFolder folder;
    const std::string script = folder.path() + "/values.cmake";
    // The path arrives through -Dexecutable and is never pasted into the script, so its quotes and
    // dollar signs need no escaping there. The result goes to a file so that it can be compared
    // byte for byte.
    std::ofstream(script) << "include(\"${values}\")\n"
                             "corvanta_desktop_entry_values(\"${executable}\" exec tryexec)\n"
                             "file(WRITE \"${out}\" \"Exec=${exec}\\nTryExec=${tryexec}\\n\")\n";
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.executable);
        const CommandResult written = CommandRunner().runWithStatus(
            CORVANTA_CMAKE_COMMAND, {"-Dvalues=" + std::string(CORVANTA_DESKTOP_ENTRY_VALUES),
                                     "-Dexecutable=" + testCase.executable, "-Dout=" + folder.path() + "/out", "-P", script});
        ASSERT_EQ(written.status, 0) << written.output;
        EXPECT_EQ(readFile(folder.path() + "/out", 4096).valueOr(""),
                  "Exec=" + testCase.exec + "\nTryExec=" + testCase.tryExec + "\n");
    }
}

// A staged install (DESTDIR, prefix /usr) and one to a prefix, each checked with the build tree
// hidden under an empty folder: the loader finds every library of every program, nothing searches
// outside the bundle, and the application runs its weekly check.
TEST(InstalledLayoutTest, TheInstalledBundleStandsAloneWithTheBuildTreeHidden) {
    if (::geteuid() != 0) GTEST_SKIP() << "hiding the build tree needs root";
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder prefix;
    TemporaryFolder stage;
    // Both installs finish before anything is hidden, since installing reads the build tree.
    ASSERT_EQ(installBuild(prefix.path()).status, 0);
    const Installation staged = installBuild("/usr", stage.path());
    ASSERT_EQ(staged.status, 0) << staged.output;

    TemporaryFolder home;
    // The preference is switched on in a home folder made for this test, which the weekly check
    // below receives as HOME.
    PlistFileUserDefaults defaults(home.path() + "/Library/Preferences/" + std::string(cvAppBundleIdentifier) + ".plist");
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, defaults));

    for (const std::string& bundle : {bundleUnder(prefix.path()), bundleUnder(stage.path() + "/usr")}) {
        SCOPED_TRACE(bundle);
        const std::vector<std::string> binaries = binariesOf(bundle);
        const std::string library = bundle + "/Contents/Frameworks/libCorvantaKit.so";
        // Guards the loops below, which would pass without checking anything if the list came back
        // empty.
        ASSERT_NE(std::find(binaries.begin(), binaries.end(), library), binaries.end());
        for (const std::string& binary : binaries) {
            for (const std::string& folder : searchFoldersOf(binary))
                EXPECT_EQ(folder.rfind(bundle + "/", 0), 0U) << binary << " searches " << folder;
        }
        const std::string helper = bundle + "/Contents/Library/LaunchServices/" + std::string(cvHelperIdentifier);
        // The helper must not name any search folder, not even one inside the bundle, because a
        // copy of it is run from another place where $ORIGIN would lead elsewhere.
        EXPECT_EQ(searchFoldersOf(helper), std::vector<std::string>{}) << "the helper's root copy runs outside the bundle";

        std::vector<std::string> arguments = {buildFolder()};
        arguments.insert(arguments.end(), binaries.begin(), binaries.end());
        // The empty tmpfs covers the build folder, so a library that was found only there now
        // shows as "not found". A failing ldd counts too, and the loop goes on after a failure so
        // that one run names each affected binary.
        const CommandResult linked = inPrivateMountNamespace(
            "/bin/mount -t tmpfs tmpfs \"$1\" || exit 125\nshift\nfailed=0\n"
            "for binary in \"$@\"; do\n"
            "  found=$(/usr/bin/ldd \"$binary\" 2>&1) && case $found in *'not found'*) false;; esac ||\n"
            "    { printf '%s:\\n%s\\n' \"$binary\" \"$found\"; failed=1; }\n"
            "done\nexit $failed",
            arguments);
        EXPECT_EQ(linked.status, 0) << linked.output;

        // env -i drops inherited settings such as LD_LIBRARY_PATH that could help the program find
        // its libraries. The offscreen platform lets Qt start without a display, and the bus
        // address leads nowhere, which keeps the run off the machine's session bus.
        const CommandResult checked = inPrivateMountNamespace(
            "/bin/mount -t tmpfs tmpfs \"$1\" || exit 125\n"
            "exec /usr/bin/env -i PATH=/usr/bin:/bin HOME=\"$2\" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \"$3\" --scheduled-leftover-check",
            {buildFolder(), home.path(), bundle + "/Contents/MacOS/Corvanta"});
        EXPECT_EQ(checked.status, 0) << checked.output;
    }
}

// An administrator whose umask is 077 installs (sudo keeps it) to a prefix that does not exist yet:
// every folder the install makes is 0755, every file 0644, every program 0755 and the refreshed
// caches are readable by all, so another user, with the build tree hidden, finds every library and
// runs the weekly check.
TEST(InstalledLayoutTest, AnInstallUnderAStrictUmaskServesEveryUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "installing for another user needs root";
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder home;
    PlistFileUserDefaults defaults(home.path() + "/Library/Preferences/" + std::string(cvAppBundleIdentifier) + ".plist");
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, defaults));
    TemporaryFolder scratch;
    std::ofstream{scratch.path() + "/manifest"};
    const std::string manifest = buildFolder() + "/install_manifest.txt";
    if (!pathExists(manifest)) std::ofstream{manifest};

    // The installed bundle exists only inside the namespace, so the names come from the built one,
    // cut to the part below the bundle, such as "/Contents/MacOS/Corvanta".
    const std::string builtBundle = buildFolder() + "/Corvanta.app";
    std::vector<std::string> arguments = {buildFolder(), scratch.path() + "/manifest", CORVANTA_CMAKE_COMMAND,
                                          home.path(), scratch.path() + "/listing",
                                          "/mnt/opt/corvanta/" + std::string(CORVANTA_INSTALL_LIBDIR) +
                                              "/corvanta/Corvanta.app"};
    for (const std::string& binary : binariesOf(builtBundle)) arguments.push_back(binary.substr(builtBundle.size()));
    // Everything happens in one script because the tmpfs on /mnt vanishes with the namespace. The
    // umask is set in a subshell, so it affects the install and not the later steps. The build
    // tree is hidden only after CMake has read it. The home is copied and handed to user 4242, and
    // setpriv drops root's ids and groups, since root could read files whose modes shut that user
    // out.
    const CommandResult run = inPrivateMountNamespace(
        "build=$1 manifest=$2 cmake=$3 home=$4 listing=$5 bundle=$6; shift 6\n"
        "/bin/mount -t tmpfs -o mode=0755 tmpfs /mnt && /bin/mount --bind \"$build\" \"$build\" &&\n"
        "  /bin/mount -o remount,bind,ro \"$build\" && /bin/mount --bind \"$manifest\" \"$build/install_manifest.txt\" ||\n"
        "  exit 125\n"
        "installed=$(umask 077 && exec /usr/bin/env -u DESTDIR \"$cmake\" --install \"$build\" --prefix /mnt/opt/corvanta 2>&1) ||\n"
        "  { printf '%s\\n' \"$installed\"; exit 1; }\n"
        "/bin/mount -t tmpfs tmpfs \"$build\" || exit 125\n"
        "/usr/bin/find /mnt/opt -printf '%m %y /%P\\n' > \"$listing\"\n"
        "/bin/mkdir -m 0700 /mnt/run && /bin/cp -R \"$home\" /mnt/home && /bin/chown -R 4242:4242 /mnt/run /mnt/home || "
        "exit 125\n"
        "failed=0\n"
        "for binary in \"$@\"; do\n"
        "  found=$(/usr/bin/setpriv --reuid=4242 --regid=4242 --clear-groups /usr/bin/ldd \"$bundle$binary\" 2>&1) &&\n"
        "    case $found in *'not found'*) false;; esac || { printf '%s:\\n%s\\n' \"$binary\" \"$found\"; failed=1; }\n"
        "done\n"
        "/usr/bin/setpriv --reuid=4242 --regid=4242 --clear-groups /usr/bin/env -i PATH=/usr/bin:/bin HOME=/mnt/home "
        "XDG_RUNTIME_DIR=/mnt/run QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus "
        "\"$bundle/Contents/MacOS/Corvanta\" --scheduled-leftover-check || failed=1\n"
        "exit $failed",
        arguments);
    if (run.status == 125) GTEST_SKIP() << "no private mount namespace here: " << run.output;
    EXPECT_EQ(run.status, 0) << run.output;

    // Files directly in these two folders are the programs; other regular files, the libraries
    // among them, must be 0644.
    const std::regex program("/Contents/(MacOS|Library/LaunchServices)/[^/]+$");
    const std::string datadir = CORVANTA_INSTALL_DATADIR;
    std::vector<std::string> caches;
    for (const std::string& line : linesOf(readFile(scratch.path() + "/listing", 1 << 20).valueOr(""))) {
        std::istringstream fields(line);
        std::string mode, type, path;
        fields >> mode >> type;
        // A line such as "755 d /corvanta/lib" is split at blanks for the first two fields only;
        // the rest is taken whole, as a path may contain spaces.
        std::getline(fields >> std::ws, path);
        if (path.ends_with(".cache")) caches.push_back(path);
        // A symbolic link's own mode says nothing about access, so it is not compared.
        if (type == "l") continue;
        const bool runs = type == "d" || std::regex_search(path, program);
        EXPECT_EQ(mode, runs ? "755" : "644") << type << " " << path;
    }
    std::sort(caches.begin(), caches.end());
    // Without both tools it is not known which caches the install can refresh, so the exact pair
    // is expected only when both are there.
    if (::access("/usr/bin/update-desktop-database", X_OK) == 0 && ::access("/usr/bin/gtk-update-icon-cache", X_OK) == 0) {
        EXPECT_EQ(caches, (std::vector<std::string>{"/corvanta/" + datadir + "/applications/mimeinfo.cache",
                                                    "/corvanta/" + datadir + "/icons/hicolor/icon-theme.cache"}));
    }
}

// The list of installed files names every file where it is installed (with DESTDIR, without the
// staging folder, as CMake names its own), so removing what it names removes them all.
TEST(InstalledLayoutTest, TheListOfInstalledFilesNamesThemWhereTheyAreInstalled) {
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder stage;
    const Installation staged = installBuild("/usr", stage.path());
    ASSERT_EQ(staged.status, 0) << staged.output;
    std::vector<std::string> files;
    // is_directory follows links, so a link to a folder has to be accepted by the first test or it
    // would be left out. Cutting off the staging folder turns "<stage>/usr/lib/x" into
    // "/usr/lib/x", the form used in the list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stage.path()))
        if (entry.is_symlink() || !entry.is_directory()) files.push_back(entry.path().string().substr(stage.path().size()));
    std::sort(files.begin(), files.end());
    std::vector<std::string> listed = staged.manifest;
    std::sort(listed.begin(), listed.end());
    // Sorted vectors are compared rather than sets, so a file listed twice fails as well.
    EXPECT_EQ(listed, files);
    // Two empty lists would also be equal, so one file that must be there is looked for by name.
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        "/usr/" + std::string(CORVANTA_INSTALL_DATADIR) + "/applications/com.dwo.corvanta.desktop"),
              listed.end());
}

// The lines the README gives for uninstalling, the prefix on a line of its own first.
std::string readmeUninstallLines() {
    const std::string readme = readFile(CORVANTA_README, 1 << 20).valueOr("");
    const auto section = readme.find("To uninstall,");
    // The block must open with a bare fence. A search that starts from npos finds nothing and
    // returns npos again, so one check after the three searches is enough.
    const auto open = readme.find("```\n", section);
    const auto close = readme.find("```\n", open + 4);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
    return readme.substr(open + 4, close - open - 4);
}

// Installed under a prefix with a space, then uninstalled by the README's lines under a strict
// umask: nothing of Corvanta is left but the refreshed caches, which no longer name its entry and
// which everyone can still read.
TEST(InstalledLayoutTest, TheReadmesUninstallLinesLeaveNothingOfCorvanta) {
    for (const char* tool : {"/usr/bin/update-desktop-database", "/usr/bin/gtk-update-icon-cache"})
        if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(buildFolder().empty());
    const std::string readmePrefix = "prefix=/usr/local\nlibdir=lib\n";
    std::string lines = readmeUninstallLines();
    // This must hold before anything is run: the two assignments are cut off and replaced with the
    // test's own values, and left in place they would aim the uninstall at the real /usr/local.
    ASSERT_EQ(lines.rfind(readmePrefix, 0), 0U) << lines;
    lines = lines.substr(readmePrefix.size());
    TemporaryFolder folder;
    const std::string prefix = folder.path() + "/My Apps";
    const Installation installed = installBuild(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string share = prefix + "/" + CORVANTA_INSTALL_DATADIR;
    // Shows that the cache names the entry before the uninstall, without which its absence
    // afterwards would prove nothing.
    ASSERT_NE(readFile(share + "/applications/mimeinfo.cache", 1 << 16).valueOr("").find("com.dwo.corvanta.desktop"),
              std::string::npos);
    std::filesystem::create_directories(folder.path() + "/build-release");
    {
        // Written from the returned lines because, as root, installBuild keeps CMake's list out of
        // the build tree. The enclosing block closes the stream, so the text is on disk before the
        // shell starts.
        std::ofstream list(folder.path() + "/build-release/install_manifest.txt");
        for (const std::string& line : installed.manifest) list << line << "\n";
    }

    // The strict umask is in force while the caches are rewritten, which gives the 0644 check
    // below its meaning. The folder, prefix and library folder arrive as $1 to $3, so the space in
    // the prefix needs no quoting here.
    const CommandResult uninstalled = CommandRunner().runWithStatus(
        "/bin/sh", {"-c", "umask 077 && cd \"$1\" && prefix=$2 && libdir=$3 && " + lines, "sh", folder.path(), prefix,
                    CORVANTA_INSTALL_LIBDIR});
    EXPECT_EQ(uninstalled.status, 0) << uninstalled.output;
    const std::string datadir = CORVANTA_INSTALL_DATADIR;
    const std::set<std::string> caches = {"/" + datadir + "/applications/mimeinfo.cache",
                                          "/" + datadir + "/icons/hicolor/icon-theme.cache"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
        // Folders left behind are passed over; what counts here is files, and the library folder
        // has its own check below.
        if (entry.is_directory()) continue;
        EXPECT_TRUE(caches.contains(entry.path().string().substr(prefix.size()))) << entry.path();
    }
    ASSERT_TRUE(pathExists(share + "/applications/mimeinfo.cache"));
    for (const auto& cache : caches) {
        // The icon cache may be gone altogether; the other one is asserted to exist just above.
        if (!pathExists(prefix + cache)) continue;
        EXPECT_EQ(std::filesystem::status(prefix + cache).permissions(), std::filesystem::perms(0644)) << cache;
    }
    EXPECT_FALSE(pathExists(prefix + "/" + CORVANTA_INSTALL_LIBDIR)) << "an emptied <libdir> goes too";
    EXPECT_EQ(readFile(share + "/applications/mimeinfo.cache", 1 << 16).valueOr("").find("corvanta"), std::string::npos);
}

// `--strip` strips every program and library of the bundle, keeping their modes; without it they
// keep their symbols.
TEST(InstalledLayoutTest, StrippingTakesTheSymbolsOutOfEveryBinaryOfTheBundle) {
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder plain;
    TemporaryFolder stripped;
    ASSERT_EQ(installBuild(plain.path()).status, 0);
    const Installation strippedInstall = installBuild(stripped.path(), {}, {"--strip"});
    ASSERT_EQ(strippedInstall.status, 0) << strippedInstall.output;
    const auto hasSymbols = [](const std::string& binary) {
        const CommandResult sections = CommandRunner().runWithStatus("/usr/bin/readelf", {"-S", "-W", binary});
        EXPECT_EQ(sections.status, 0) << sections.output;
        // .symtab is the table that stripping removes. The dynamic symbols in .dynsym stay,
        // because the loader needs them, so they are no sign either way. The -W option keeps each
        // section on one line, and the blanks around the name make it match as a whole word.
        return sections.output.find(" .symtab ") != std::string::npos;
    };
    const std::string plainBundle = bundleUnder(plain.path());
    const std::string strippedBundle = bundleUnder(stripped.path());
    // The names come from the unstripped bundle, so a binary missing from the stripped one makes
    // readelf fail and is noticed.
    const std::vector<std::string> binaries = binariesOf(plainBundle);
    ASSERT_FALSE(binaries.empty());
    for (const std::string& binary : binaries) {
        const std::string relative = binary.substr(plainBundle.size());
        SCOPED_TRACE(relative);
        EXPECT_TRUE(hasSymbols(binary));
        EXPECT_FALSE(hasSymbols(strippedBundle + relative));
        EXPECT_EQ(std::filesystem::status(strippedBundle + relative).permissions(),
                  std::filesystem::status(binary).permissions());
    }
    const std::string program = "/Contents/MacOS/Corvanta";
    EXPECT_LT(std::filesystem::file_size(strippedBundle + program), std::filesystem::file_size(plainBundle + program));
}

// The installed desktop entry is valid without as much as a hint, and Debian's xdg-open, with only
// this install's entry and the user's choice of handler in sight, starts the installed program
// with the link as it was. The program is a stand-in that records its arguments.
TEST(InstalledLayoutTest, CorvantaLinksStartTheInstalledProgram) {
    for (const char* tool : {"/usr/bin/xdg-open", "/usr/bin/xdg-mime", "/usr/bin/desktop-file-validate"})
        if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(buildFolder().empty());
    TemporaryFolder prefix;
    const Installation installed = installBuild(prefix.path());
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string share = prefix.path() + "/" + CORVANTA_INSTALL_DATADIR;
    const std::string entry = share + "/applications/com.dwo.corvanta.desktop";

    const CommandResult validated = CommandRunner().runWithStatus("/usr/bin/desktop-file-validate", {entry});
    EXPECT_EQ(validated.status, 0);
    EXPECT_EQ(validated.output, "") << "no error, warning or hint";

    const std::string executable = bundleUnder(prefix.path()) + "/Contents/MacOS/Corvanta";
    const std::string arguments = prefix.path() + "/arguments";
    {
        // The script writes one argument per line, so a link split into several words would show
        // as several lines. It is made executable before the rename, so the path named by the
        // desktop entry goes straight from the real program to a runnable script.
        std::ofstream recorder(executable + ".recorder");
        recorder << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << arguments << "'\n";
    }
    ASSERT_EQ(::chmod((executable + ".recorder").c_str(), 0755), 0);
    ASSERT_EQ(::rename((executable + ".recorder").c_str(), executable.c_str()), 0);

    TemporaryFolder user;
    // Starting from an empty environment, the XDG folders point at this install or at the
    // temporary user, so handlers set up on the machine or by the person running the test play no
    // part.
    const std::vector<std::string> environment = {
        "-i", "PATH=/usr/bin:/bin", "HOME=" + user.path(), "DISPLAY=:0", "XDG_CURRENT_DESKTOP=X-Generic",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "XDG_DATA_HOME=" + user.path() + "/data",
        "XDG_CONFIG_HOME=" + user.path() + "/config", "XDG_CONFIG_DIRS=" + user.path() + "/config",
        "XDG_DATA_DIRS=" + share};
    const auto run = [&](std::vector<std::string> command) {
        // The settings go before the command, as env expects: -i, the assignments, then the
        // program with its arguments.
        command.insert(command.begin(), environment.begin(), environment.end());
        return CommandRunner().runWithStatus("/usr/bin/env", command);
    };
    // The choice has to be stored before the link is opened, since xdg-open looks up the handler
    // for the scheme.
    const CommandResult chosen =
        run({"/usr/bin/xdg-mime", "default", "com.dwo.corvanta.desktop", "x-scheme-handler/corvanta"});
    ASSERT_EQ(chosen.status, 0) << chosen.output;

    const std::string url = HandoffLink::uninstallURL("/Applications/Some App.app");
    // Makes sure that the link contains an escape; otherwise the comparison below could not show
    // that it arrives without being decoded.
    ASSERT_NE(url.find("%20"), std::string::npos) << url;
    const CommandResult opened = run({"/usr/bin/xdg-open", url});
    EXPECT_EQ(opened.status, 0) << opened.output;
    // The single line break at the end shows that the program got exactly one argument.
    EXPECT_EQ(readFile(arguments, 4096).valueOr(""), url + "\n");
}

}  // namespace
}  // namespace corvanta
