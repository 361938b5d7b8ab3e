/*
 * Drives the checks that keep the Finder add-on registered, with a fake command runner, a
 * hand-advanced clock and answers held in fixture members. start() schedules a series of four
 * checks; a check lists the add-on through the plug-in tool, compares that with the running
 * processes, and may add it again. A change of the bundle on disk, fired by calling bundleChanged,
 * leads to a wait for a whole copy and then to a new series. The tests read the outcome from the
 * logged notes and the recorded commands.
 */
#include "app/services/FinderAddOnRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testing/BundleBuilder.h"
#include "testing/CapturingLogger.h"
#include "testing/FakeCommandRunner.h"
#include "testing/ManualQueue.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

constexpr const char* pluginKit = "/opt/corvanta/corvanta-pluginkit";
// The leading "+" marks the add-on as enabled; the switched-off case below uses "-" in its place.
const std::string enabledListing = "+    com.dwo.corvanta.FinderExtension(1.0.0)\n";

class FinderAddOnRegistrationTest : public ::testing::Test {
protected:
    FinderAddOnRegistrationTest() {
        BundleBuilder(bundle).identifier("com.dwo.corvanta").executable("Corvanta", "app").build();
        BundleBuilder(addOn).identifier("com.dwo.corvanta.FinderExtension").executable("CorvantaFinderExtension", "x").build();
    }

    // Built on first use, so a test can set up its answers beforehand. The callbacks read the
    // fixture's members when they are called, so readOnly, processes, whole and executableID can
    // still change afterwards. A new commands object needs registration_ reset first, as it is
    // handed over at construction.
    FinderAddOnRegistration& registration() {
        if (!registration_) {
            registration_ = std::make_unique<FinderAddOnRegistration>(
                queue,
                FinderAddOnRegistration::Environment{
                    .bundlePath = bundle,
                    .pluginKitPath = pluginKit,
                    .commands = commands,
                    .logger = &logger,
                    .volumeIsReadOnly = [this](const std::string&) { return readOnly; },
                    .runningProcesses =
                        [this](const std::optional<std::string>& executable) {
                            EXPECT_EQ(executable, addOn + "/Contents/MacOS/CorvantaFinderExtension");
                            return processes;
                        },
                    .isWholeBundle = [this](const std::string& path) { return whole.contains(path); },
                    .watch =
                        [this](const std::string& path, std::function<void()> changed)
                        -> std::unique_ptr<FinderAddOnRegistration::BundleWatch> {
                        EXPECT_EQ(path, bundle);
                        // Kept so that a test can play the change of the bundle by calling it; it
                        // stays empty as long as no watch was asked for.
                        bundleChanged = std::move(changed);
                        return std::make_unique<FinderAddOnRegistration::BundleWatch>();
                    },
                    .fileID = [this](const std::string&) { return executableID; }});
        }
        return *registration_;
    }

    void listing(CommandResult result) { commands->answer({pluginKit, "-m", "-i", "com.dwo.corvanta.FinderExtension"}, result); }
    std::vector<std::string> notes() const {
        std::vector<std::string> lines;
        // Cuts off the prefix by its length without comparing it, so a logged line has to be at
        // least that long.
        for (const auto& line : logger.lines()) lines.push_back(line.substr(std::string("finder-addon: add-on check: ").size()));
        return lines;
    }
    std::size_t readds() const {
        std::size_t count = 0;
        for (const auto& call : commands->calls()) count += call.arguments.front() == "-a";
        return count;
    }

    // Declaration order matters from here on: bundle is built from folder, and addOn from bundle.
    // registration_ comes last and so is destroyed first, while the queue and logger it refers to
    // still exist.
    TemporaryFolder folder;
    std::string bundle = folder.path() + "/Corvanta.app";
    std::string addOn = bundle + "/Contents/PlugIns/CorvantaFinderExtension.appex";
    ManualQueue queue;
    std::shared_ptr<FakeCommandRunner> commands = std::make_shared<FakeCommandRunner>();
    CapturingLogger logger;
    std::optional<bool> readOnly = false;
    FinderAddOnRegistration::Processes processes{true, "installed"};
    std::set<std::string> whole;
    std::optional<FinderAddOnRegistration::FileID> executableID = FinderAddOnRegistration::FileID{1, 100};
    std::function<void()> bundleChanged;
    std::unique_ptr<FinderAddOnRegistration> registration_;
};

TEST_F(FinderAddOnRegistrationTest, ARunningRegisteredAddOnIsNotedFineAtTheFirstAndLastCheck) {
    listing({0, enabledListing});
    registration().start();
    // The second start must not add a second series, or the notes would appear twice.
    registration().start();
    queue.advance(31s);

    // Checks 2 and 3 also run within the 31 seconds but leave no note when all is fine.
    const std::string fine = ") fine, registry=enabled finder=true addon=installed";
    EXPECT_EQ(notes(), (std::vector<std::string>{"(launch, 1" + fine, "(launch, 4" + fine}));
    EXPECT_EQ(readds(), 0u);
}

TEST_F(FinderAddOnRegistrationTest, AnAddOnMissingFromTheRegistryIsReAddedThreeTimesAtMost) {
    listing({0, ""});
    // The re-add fails, so the add-on stays missing: checks 1 to 3 log two lines and check 4 one,
    // seven in all.
    commands->answer({pluginKit, "-a", addOn}, {2, "cannot write the registry"});
    registration().start();
    queue.advance(31s);

    const std::string summary = "registry=notFound finder=true addon=installed";
    std::vector<std::string> expected;
    for (int step = 1; step <= 3; ++step) {
        const std::string prefix = "(launch, " + std::to_string(step);
        expected.push_back(prefix + ") MISSING, " + summary + "; re-adding");
        expected.push_back(prefix + ") pluginkit -a exit 2 cannot write the registry " + addOn);
    }
    expected.push_back("(launch, 4) still missing after 3 re-adds, " + summary);
    EXPECT_EQ(notes(), expected);
}

TEST_F(FinderAddOnRegistrationTest, NothingIsReAddedUnlessTheRegistryLacksItOrTheRunningFileManagerLacksIt) {
    struct Case {
        const char* name;
        CommandResult listing;
        FinderAddOnRegistration::Processes processes;
        std::size_t readds;
    };
    // A failed listing is not proof that the add-on is missing, so nothing is re-added. In the
    // last case the registry has it but the running file manager does not, which gives one re-add
    // at each of the first three checks.
    const Case cases[] = {
        {"switched off", {0, "-    com.dwo.corvanta.FinderExtension(1.0.0)\n"}, {true, std::nullopt}, 0},
        {"listing failed", {1, ""}, {true, std::nullopt}, 0},
        {"file manager not running", {0, enabledListing}, {false, std::nullopt}, 0},
        {"file manager running without it", {0, enabledListing}, {true, std::nullopt}, 3},
    };
    for (const auto& c : cases) {
        commands = std::make_shared<FakeCommandRunner>();
        // The next registration() call then builds a new object with the runner made above and a
        // fresh series of checks.
        registration_.reset();
        listing(c.listing);
        processes = c.processes;
        registration().start();
        queue.advance(31s);
        EXPECT_EQ(readds(), c.readds) << c.name;
    }
}

TEST_F(FinderAddOnRegistrationTest, SkipsAReadOnlyCopyAndACopyWithoutAddOn) {
    readOnly = true;
    registration().start();
    queue.advance(31s);
    EXPECT_EQ(notes(), std::vector<std::string>{"skipped, the app runs from a read-only volume (" + bundle + ")"});
    EXPECT_TRUE(commands->calls().empty());
    EXPECT_FALSE(bundleChanged);

    std::filesystem::remove_all(addOn);
    // An unknown answer does not count as read-only, so the run gets as far as noticing the
    // missing add-on.
    readOnly = std::nullopt;
    registration_.reset();
    registration().start();
    queue.advance(31s);
    EXPECT_EQ(notes().back(), "no add-on in this copy (" + bundle + "); nothing to check or watch");
}

TEST_F(FinderAddOnRegistrationTest, AReplacedCopyTriggersNewChecksOnceItIsWhole) {
    listing({0, enabledListing});
    registration().start();
    queue.advance(5s);  // the launch trigger's first check
    ASSERT_TRUE(bundleChanged);

    bundleChanged();  // a change that leaves the add-on's executable as it was
    queue.advance(1s);
    EXPECT_EQ(notes().size(), 1u);

    // The id now differs from the {1, 100} seen at launch, which is what makes the next change
    // count as a replacement.
    executableID = FinderAddOnRegistration::FileID{1, 200};
    bundleChanged();
    queue.advance(3s);
    bundleChanged();  // ignored while the wait runs
    whole = {bundle, addOn};
    queue.advance(1s);  // fourth look: whole, so a new trigger voids the launch checks still due
    queue.advance(31s);

    // There is no "(launch, 4" here: the launch series was at its first check when the new trigger
    // replaced it.
    const std::string fine = ") fine, registry=enabled finder=true addon=installed";
    EXPECT_EQ(notes(), (std::vector<std::string>{"(launch, 1" + fine, "(app replaced on disk, 1" + fine,
                                                 "(app replaced on disk, 4" + fine}));
}

TEST_F(FinderAddOnRegistrationTest, GivesUpOnACopyThatNeverBecomesWholeAndStartsOverOnTheNextChange) {
    listing({0, enabledListing});
    registration().start();
    queue.advance(31s);
    executableID = FinderAddOnRegistration::FileID{2, 7};
    bundleChanged();
    // With one look a second, 180 looks fit into 200 seconds. The set of whole bundles is still
    // empty, so none of them succeeds.
    queue.advance(200s);
    EXPECT_EQ(notes().back(), "gave up waiting after 180 looks (the new copy is not whole yet)");

    // The id stays {2, 7} from the failed wait, yet this change must start a new one, as that copy
    // was never checked.
    whole = {bundle, addOn};
    bundleChanged();
    queue.advance(5s);
    EXPECT_EQ(notes().back(), "(app replaced on disk, 1) fine, registry=enabled finder=true addon=installed");
}

}  // namespace
}  // namespace corvanta
