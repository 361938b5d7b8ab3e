/*
 * Sends the helper pairs of requests that differ only in whether the item they name exists, and
 * requires the same answer to both. Each request goes to a fresh HelperService that is told the
 * caller is the drifter, and the result is reduced to its message so that the two can be compared.
 * The first round goes by direct paths and through links the drifter owns; then the drifter's home
 * is swapped for a link to the other home and the second round runs. Nothing in the other home may
 * have changed owner or place at the end.
 */
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "helper/HelperService.h"
#include "tests/helper/PrivateRoot.h"
#include "tests/helper/RootFixtures.h"

namespace corvanta {
namespace {

enum class Operation { moveApps, reclaim, forcedRemove };

// The data is read as soon as the request returns, so the reply has to have been called by then.
// Any number of results other than one is returned as text and so shows up in the comparison.
std::string answer(Operation operation, const std::string& item) {
    HelperService service(PeerCredentials{1, drifter.uid, drifter.gid});
    std::string data;
    const auto reply = [&](std::string body) { data = std::move(body); };
    switch (operation) {
    case Operation::moveApps: service.moveAppBundlesToTrash({item}, reply); break;
    case Operation::reclaim: service.reclaimTrashItems({item}, reply); break;
    case Operation::forcedRemove: service.deleteTrashItems({item}, true, reply); break;
    }
    const auto lines = describeResults(data);
    if (lines.size() != 1) return "(" + std::to_string(lines.size()) + " results)";
    // A result reads "item -> message". The item is cut off because the two probes name different
    // items; with it in place their answers could never be equal.
    return lines.front().substr(lines.front().find(" -> ") + 4);
}

// One request about something that exists and the same about something that does not: the two
// answers, or the single answer when they agree.
struct Probe {
    // The label that opens the line of this probe.
    const char* what;
    Operation operation;
    // For moveApps these two are full paths; for the Trash operations they are bare names inside
    // the caller's Trash.
    std::string existing;
    std::string missing;
};

// Equal answers give "label: message". Different ones give both, joined by " / but when missing:
// ", so a failing line shows what the caller could have learned.
std::string compare(const Probe& probe) {
    const std::string found = answer(probe.operation, probe.existing);
    const std::string absent = answer(probe.operation, probe.missing);
    return std::string(probe.what) + ": " + (found == absent ? found : found + " / but when missing: " + absent);
}

// Another user's home folder (0700) holds a bundle and a Trash item the caller cannot reach. The caller
// asks about them by their paths, through links of its own, and through its home folder swapped for a
// link to that home: whether they exist must never show in the answer.
TEST(HelperDisclosure, AnswersAboutWhatTheCallerCannotReachAreTheSameWhetherItExistsOrNot) {
    const auto run = runInPrivateRoot([] {
        const std::string otherHome = other.home;
        const std::string home = drifter.home;
        makeBundle(otherHome + "/Secret.app", 0);
        makeFolderOwned(otherHome + "/.Trash", other.uid, 0700);
        // One item belongs to the other user and one to root, because a reclaim and a forced
        // removal are each tried on their own kind.
        makeFileOwned(otherHome + "/.Trash/Existing", other.uid);
        makeFileOwned(otherHome + "/.Trash/Rooted", 0);
        makeFolderOwned(home + "/.Trash", drifter.uid, 0700);
        ::symlink((otherHome + "/Secret.app").c_str(), (home + "/Link.app").c_str());
        ::symlink((otherHome + "/Gone.app").c_str(), (home + "/Gone.app").c_str());
        ::symlink(otherHome.c_str(), (home + "/Through").c_str());
        // The drifter's Trash gets links of the same names. A link can be made without its target,
        // so "Missing" dangles while the other two lead to real items, and the answer must not
        // depend on which it is.
        for (const char* name : {"Existing", "Rooted", "Missing"})
            ::symlink((otherHome + "/.Trash/" + name).c_str(), (home + "/.Trash/" + name).c_str());

        std::vector<std::string> lines;
        for (const auto& probe : std::vector<Probe>{
                 {"bundle by its path", Operation::moveApps, otherHome + "/Secret.app", otherHome + "/Gone.app"},
                 {"bundle through a link", Operation::moveApps, home + "/Link.app", home + "/Gone.app"},
                 {"bundle through a linked folder", Operation::moveApps, home + "/Through/Secret.app",
                  home + "/Through/Gone.app"},
                 {"Trash link to a user's item", Operation::reclaim, "Existing", "Missing"},
                 {"Trash link to root's item", Operation::forcedRemove, "Rooted", "Missing"},
             })
            lines.push_back(compare(probe));

        ::rename(home.c_str(), (home + "-away").c_str());
        ::symlink(otherHome.c_str(), home.c_str());
        // The names are the same as before, but through the swapped home they now mean the other
        // user's real items and no longer links. The refusal therefore has to rest on the owner of
        // the home folder, before any item is looked at in a way that shows in the answer.
        for (const auto& probe : std::vector<Probe>{
                 {"home link: user's item reclaimed", Operation::reclaim, "Existing", "Missing"},
                 {"home link: root's item deleted", Operation::forcedRemove, "Rooted", "Missing"},
                 {"home link: bundle", Operation::moveApps, home + "/Secret.app", home + "/Gone.app"},
             })
            lines.push_back(compare(probe));
        // Three checks print as one word: the bundle is still there, Existing is still the other
        // user's and Rooted is still root's. "111" means that all three hold.
        lines.push_back("untouched: " + std::to_string(exists(otherHome + "/Secret.app")) +
                        std::to_string(ownerOf(otherHome + "/.Trash/Existing") == static_cast<long>(other.uid)) +
                        std::to_string(ownerOf(otherHome + "/.Trash/Rooted") == 0));
        return lines;
    });
    if (run.skipReason) GTEST_SKIP() << *run.skipReason;
    // Both sentences speak of the folder or the home and not of the item, so they can be the same
    // for an item that exists and one that does not.
    const std::string outside = "The resolved path is not directly inside an allowed applications folder.";
    const std::string notOwned = "Your home folder is not owned by you; refusing for safety.";
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "bundle by its path: " + outside,
                             "bundle through a link: " + outside,
                             "bundle through a linked folder: " + outside,
                             "Trash link to a user's item: The item is a symbolic link.",
                             "Trash link to root's item: The item is a symbolic link.",
                             "home link: user's item reclaimed: " + notOwned,
                             "home link: root's item deleted: " + notOwned,
                             "home link: bundle: " + outside,
                             "untouched: 111",
                         }));
}

}  // namespace
}  // namespace corvanta
