/*
 * Checks how launchd jobs are turned back on once files of an uninstalled app have been put back.
 * The restorer takes uninstall records and the set of paths put back, looks for a moved property
 * list that defines each recorded job, and then runs launchctl enable, print and, if the job is
 * not loaded, bootstrap. Most tests replace the disk with a table of definitions and a set of
 * existing programs, and all launchctl answers are scripted. The last two tests read real files
 * from a temporary folder. A job that does not qualify yields no outcome and no launchctl call,
 * while a launchctl failure yields an outcome with false flags.
 */
#include "kit/background-items/BackgroundServiceRestorer.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/plist/PropertyList.h"
#include "testing/FakeCommandRunner.h"
#include "testing/TemporaryFolder.h"
#include "tests/kit/removal/RemovalTestSupport.h"

namespace corvanta {

// Gives readable failure messages. GoogleTest finds this by argument-dependent lookup, which
// searches the namespace of the type but not an unnamed namespace inside it, so it has to stay out
// here.
inline void PrintTo(const BackgroundServiceRestoreOutcome& outcome, std::ostream* out) {
    *out << outcome.label << " from " << outcome.plistPath << " enabled " << outcome.enabled << " loaded "
         << outcome.loaded;
}

namespace {

using namespace testsupport;
using Call = FakeCommandRunner::Call;
using Dictionary = PlistValue::Dictionary;

// The restorer receives the user id as a constructor argument, so a fixed value keeps the targets
// the same whoever runs the tests.
constexpr std::uint32_t uid = 501;
const std::string home = "/Users/tester";
const std::string agents = home + "/Library/LaunchAgents";
const std::string agentProgram = "/Applications/Example.app/Contents/MacOS/agent";

Call launchctl(std::vector<std::string> arguments) { return {"/bin/launchctl", std::move(arguments)}; }
std::string target(const std::string& label) { return "gui/501/" + label; }

// By default the job was registered and its pause worked. Every job shares one id, which is
// harmless here because outcomes are compared by label, path and flags.
BackgroundServiceOperation job(const std::string& label, bool wasRegistered = true, bool paused = true) {
    return {.id = "11111111-2222-4333-8444-555555555555",
            .serviceIdentifier = label,
            .wasRegistered = wasRegistered,
            .paused = paused,
            .errorDescription = std::nullopt};
}

// The trashed location stays empty even for a successful move, so tests that expect a restore show
// that matching relies on the original path.
TrashOperation moved(const std::string& path, bool succeeded = true) {
    return {.id = "66666666-7777-4888-9999-AAAAAAAAAAAA",
            .originalURL = FileURL::file(path),
            .trashedURL = std::nullopt,
            .succeeded = succeeded,
            .errorDescription = std::nullopt,
            .failureReason = std::nullopt};
}

UninstallRecord record(std::vector<BackgroundServiceOperation> jobs, std::vector<TrashOperation> operations) {
    UninstallRecord result;
    result.operations = std::move(operations);
    result.backgroundServiceOperations = std::move(jobs);
    return result;
}

// The program is a property list value rather than a string, and its default is the one path that
// the fixture lists as existing.
Dictionary definition(const std::string& label, PlistValue program = agentProgram) {
    return {{"Label", label}, {"Program", std::move(program)}};
}

// launchd enables the job, does not have it loaded, and bootstraps it from the definition.
void answerLoadable(FakeCommandRunner& runner, const std::string& label, const std::string& plistPath) {
    runner.answer({"/bin/launchctl", "enable", target(label)}, CommandResult{0, ""});
    // A non-zero print status means the job is not loaded, which is what leads on to bootstrap.
    // With status 0 the bootstrap answer below would go unused.
    runner.answer({"/bin/launchctl", "print", target(label)}, CommandResult{113, "Could not find service"});
    runner.answer({"/bin/launchctl", "bootstrap", "gui/501", plistPath}, CommandResult{0, ""});
}

// Reads the definitions of a table, which must outlive the reader.
BackgroundServiceRestorer::PlistReader readerOf(const std::map<std::string, Dictionary>& plists) {
    // The table is captured by reference, so a test can fill it after the restorer has been built
    // and the reader still sees the entries.
    return [&plists](const std::string& path) -> std::optional<Dictionary> {
        const auto found = plists.find(path);
        if (found == plists.end()) return std::nullopt;
        return found->second;
    };
}

// Holds a reference as well: the set must outlive the check, and programs added later count as
// existing.
BackgroundServiceRestorer::ExistenceCheck existenceIn(const std::set<std::string>& existing) {
    return [&existing](const std::string& path) { return existing.contains(path); };
}

// Reads definitions from a table and knows which programs exist.
class BackgroundServiceRestorerTest : public ::testing::Test {
protected:
    // The calls for a job that launchd does not have loaded, in the order the restorer must make
    // them.
    std::vector<Call> enabledAndBootstrapped(const std::string& label, const std::string& plistPath) const {
        return {launchctl({"enable", target(label)}), launchctl({"print", target(label)}),
                launchctl({"bootstrap", "gui/501", plistPath})};
    }

    FakeCommandRunner runner;
    std::map<std::string, Dictionary> plists;
    std::set<std::string> programs{agentProgram};
    // Has to be the last member: its initializer uses the runner and takes references to the table
    // and the set, which must exist first and be destroyed later.
    BackgroundServiceRestorer restorer{runner, uid, FileURL::directory(home), readerOf(plists), existenceIn(programs)};
};

// The record of the removal decides, not the success of the pause: b could not be paused yet is
// turned on, while c was not registered and stays off although its definition is back.
TEST_F(BackgroundServiceRestorerTest, TurnsBackOnEveryJobThatWasRegisteredWhetherOrNotItWasPaused) {
    const std::string a = agents + "/com.example.a.plist", b = agents + "/com.example.b.plist",
                      c = agents + "/com.example.c.plist";
    plists = {{a, definition("com.example.a")}, {b, definition("com.example.b")}, {c, definition("com.example.c")}};
    answerLoadable(runner, "com.example.a", a);
    answerLoadable(runner, "com.example.b", b);
    answerLoadable(runner, "com.example.c", c);
    const std::vector<UninstallRecord> records = {
        record({job("com.example.a"), job("com.example.b", true, false), job("com.example.c", false, false)},
               {moved("/Applications/Example.app"), moved(a), moved(b), moved(c)})};

    const auto outcomes = restorer.restoreJobs(records, {"/Applications/Example.app", a, b, c});

    EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{"com.example.a", a, true, true},
                                                                      {"com.example.b", b, true, true}}));
    // All three calls for a come before the first call for b.
    auto expectedCalls = enabledAndBootstrapped("com.example.a", a);
    for (const Call& call : enabledAndBootstrapped("com.example.b", b)) expectedCalls.push_back(call);
    EXPECT_EQ(runner.calls(), expectedCalls);
}

// Enabled is true when enable exits with 0. Loaded is true when print exits with 0 or, failing
// that, when bootstrap does.
TEST_F(BackgroundServiceRestorerTest, LaunchctlAnswersDecideEnabledAndLoaded) {
    const std::string label = "com.example.agent", plist = agents + "/com.example.agent.plist";
    const struct {
        const char* name;
        // A failed enable does not stop the later steps: statuses 1, 113 and 0 give a job that is
        // loaded but not enabled. When launchctl cannot start at all, the three calls are still
        // attempted and the outcome is reported with both flags false.
        std::optional<std::int32_t> enable, print, bootstrap;  // absent: launchctl cannot start
        bool enabled, loaded, bootstrapRuns;
    } cases[] = {
        {"launchd still has the job", 0, 0, 0, true, true, false},
        {"bootstrap loads it", 0, 113, 0, true, true, true},
        {"bootstrap fails", 0, 113, 5, true, false, true},
        {"enable fails", 1, 113, 0, false, true, true},
        {"launchctl cannot start", std::nullopt, std::nullopt, std::nullopt, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shadows the fixture's runner so that every case starts with an empty call log and no
        // answers from the case before.
        FakeCommandRunner runner;
        if (c.enable) runner.answer({"/bin/launchctl", "enable", target(label)}, CommandResult{*c.enable, ""});
        if (c.print) runner.answer({"/bin/launchctl", "print", target(label)}, CommandResult{*c.print, ""});
        if (c.bootstrap)
            runner.answer({"/bin/launchctl", "bootstrap", "gui/501", plist}, CommandResult{*c.bootstrap, ""});
        // Every path yields a fitting definition and every program exists, so launchctl's answers
        // are all that differs between cases.
        const BackgroundServiceRestorer restorer{runner, uid, FileURL::directory(home),
                                                 [&](const std::string&) { return definition(label); },
                                                 [](const std::string&) { return true; }};

        const auto outcomes = restorer.restoreJobs({record({job(label)}, {moved(plist)})}, {plist});

        EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{label, plist, c.enabled, c.loaded}}));
        std::vector<Call> expectedCalls = {launchctl({"enable", target(label)}), launchctl({"print", target(label)})};
        if (c.bootstrapRuns) expectedCalls.push_back(launchctl({"bootstrap", "gui/501", plist}));
        EXPECT_EQ(runner.calls(), expectedCalls);
    }
}

TEST_F(BackgroundServiceRestorerTest, OnlyADefinitionPutBackIntoTheAgentsFolderThatNamesTheJobAndRunsAProgramCounts) {
    const std::string label = "com.example.agent";
    // The defaults describe a job that qualifies in every respect except the expected result,
    // which is false. A case therefore names only what it changes, and a rejection can be traced
    // to that change.
    struct Case {
        const char* name;
        bool restores = false;
        std::string label = "com.example.agent";
        bool wasRegistered = true;
        std::string originalPath = agents + "/com.example.agent.plist";
        // Differs from the recorded path where that path is not in standard form. The agents
        // folder followed by /../com.example.agent.plist starts like a path in the folder, yet it
        // is read from /Users/tester/Library, so a plain prefix comparison would wrongly accept
        // it.
        std::string readPath = agents + "/com.example.agent.plist";  // where the definition is read
        bool succeeded = true;
        bool putBack = true;
        // An absent value leaves the table without an entry, so the reader reports that there is
        // no definition.
        std::optional<Dictionary> plist = definition("com.example.agent");
    };
    // The folder cases show that the definition must lie directly in this user's agents folder,
    // neither deeper nor elsewhere. The label cases show an exact comparison that respects case.
    const Case cases[] = {
        {.name = "qualifies", .restores = true},
        {.name = "recorded unstandardized",
         .restores = true,
         .originalPath = agents + "/./x/../com.example.agent.plist"},
        {.name = "program from its arguments",
         .restores = true,
         .plist = Dictionary{{"Label", label}, {"ProgramArguments", PlistValue::Array{agentProgram, "--daemon"}}}},
        {.name = "not registered at removal", .wasRegistered = false},
        {.name = "not a launchd label", .label = "com.example.agent;x", .plist = definition("com.example.agent;x")},
        {.name = "put back to another folder",
         .originalPath = home + "/Library/LaunchDaemons/com.example.agent.plist",
         .readPath = home + "/Library/LaunchDaemons/com.example.agent.plist"},
        {.name = "below the agents folder",
         .originalPath = agents + "/Old/com.example.agent.plist",
         .readPath = agents + "/Old/com.example.agent.plist"},
        {.name = "climbs out of the agents folder",
         .originalPath = agents + "/../com.example.agent.plist",
         .readPath = home + "/Library/com.example.agent.plist"},
        {.name = "another user's agents folder",
         .originalPath = "/Users/other/Library/LaunchAgents/com.example.agent.plist",
         .readPath = "/Users/other/Library/LaunchAgents/com.example.agent.plist"},
        {.name = "not a plist",
         .originalPath = agents + "/com.example.agent.plist.bak",
         .readPath = agents + "/com.example.agent.plist.bak"},
        {.name = "move failed", .succeeded = false},
        {.name = "not put back", .putBack = false},
        {.name = "unreadable", .plist = std::nullopt},
        {.name = "names another job", .plist = definition("com.example.other")},
        {.name = "label is not a text", .plist = Dictionary{{"Label", 7}, {"Program", agentProgram}}},
        {.name = "label differs in case", .plist = definition("COM.example.agent")},
        {.name = "program missing", .plist = definition(label, "/Applications/Gone.app/Contents/MacOS/agent")},
        {.name = "relative program", .plist = definition(label, "agent")},
        {.name = "no program", .plist = Dictionary{{"Label", label}}},
    };
    // Makes the relative program "agent" exist, so its case can be rejected only for not being
    // absolute.
    programs.insert("agent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommandRunner runner;
        // Answers are scripted for rejected cases too. A job wrongly let through would then be
        // enabled and loaded, and would show up in both checks below.
        answerLoadable(runner, c.label, c.readPath);
        std::map<std::string, Dictionary> plists;
        if (c.plist) plists[c.readPath] = *c.plist;
        const BackgroundServiceRestorer restorer{runner, uid, FileURL::directory(home), readerOf(plists),
                                                 existenceIn(programs)};
        std::set<std::string> restored = {"/Applications/Example.app"};
        // Paths in the restored set are in standard form while the record keeps the path as
        // written. The entry with /./x/../ thus matches only if the restorer standardizes the
        // recorded path before looking it up.
        if (c.putBack) restored.insert(paths::standardized(c.originalPath));

        const auto outcomes =
            restorer.restoreJobs({record({job(c.label, c.wasRegistered)},
                                         {moved("/Applications/Example.app"), moved(c.originalPath, c.succeeded)})},
                                 restored);

        if (c.restores) {
            // The outcome carries the standardized path, not the recorded spelling.
            EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{c.label, c.readPath, true, true}}));
        } else {
            EXPECT_TRUE(outcomes.empty());
            // Rejection has to come before any launchctl call; even an enable on its own would
            // change the state of a job that is not to be restored.
            EXPECT_TRUE(runner.calls().empty());
        }
    }
}

// The first record fails because its file was not put back, the second qualifies although its
// pause had failed, and the third would qualify too but comes after the label has been handled.
TEST_F(BackgroundServiceRestorerTest, ALabelActsOnceForTheFirstRecordWhoseDefinitionQualifies) {
    const std::string label = "com.example.agent";
    // Two of the names do not match the label: a job is found by the Label inside the definition,
    // not by the file name.
    const std::string notBack = agents + "/com.example.agent.plist", renamed = agents + "/com.example.agent 2.plist",
                      later = agents + "/com.example.agent 3.plist";
    plists = {{notBack, definition(label)}, {renamed, definition(label)}, {later, definition(label)}};
    // Both candidates can be loaded, so picking the third record or acting twice would show in the
    // outcome and in the calls.
    answerLoadable(runner, label, renamed);
    answerLoadable(runner, label, later);
    const std::vector<UninstallRecord> records = {
        record({job(label)}, {moved(notBack)}),
        record({job(label, true, false)}, {moved(renamed)}),
        record({job(label)}, {moved(later)}),
    };

    const auto outcomes = restorer.restoreJobs(records, {renamed, later});

    EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{label, renamed, true, true}}));
    EXPECT_EQ(runner.calls(), enabledAndBootstrapped(label, renamed));
}

// The jobs are listed as b, c, a and the moved files as a, old c, b, c. The expected result, b
// then a, follows the jobs.
TEST_F(BackgroundServiceRestorerTest, JobsFollowTheRecordsLabelOrderAndTheFirstDefinitionNamingAJobDecides) {
    const std::string a = agents + "/a.plist", b = agents + "/b.plist", brokenC = agents + "/c-old.plist",
                      c = agents + "/c.plist";
    plists = {{a, definition("com.example.a")},
              {b, definition("com.example.b")},
              {brokenC, definition("com.example.c", "/Applications/Gone.app/Contents/MacOS/c")},
              {c, definition("com.example.c")}};
    // Job c gets answers for its good definition, so its absence from the outcomes is due to the
    // choice of definition and not to launchctl.
    for (const auto& [label, path] : {std::pair{"com.example.a", a}, {"com.example.b", b}, {"com.example.c", c}})
        answerLoadable(runner, label, path);

    const auto outcomes =
        restorer.restoreJobs({record({job("com.example.b"), job("com.example.c"), job("com.example.a")},
                                     {moved(a), moved(brokenC), moved(b), moved(c)})},
                             {a, b, brokenC, c});

    EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{"com.example.b", b, true, true},
                                                                      {"com.example.a", a, true, true}}));
}

TEST_F(BackgroundServiceRestorerTest, ARecordWithoutJobsOrDefinitionsDoesNothing) {
    UninstallRecord withoutJobs = record({}, {moved(agents + "/com.example.agent.plist")});
    // An absent list of jobs is a different state from an empty one, and both have to be accepted.
    withoutJobs.backgroundServiceOperations.reset();
    plists = {{agents + "/com.example.agent.plist", definition("com.example.agent")}};

    // The first record has a definition but no jobs, the second a job but no moved files. Together
    // they would make a match, so an empty result shows that a job is looked up only among the
    // files of its own record.
    EXPECT_TRUE(
        restorer
            .restoreJobs({withoutJobs, record({job("com.example.agent")}, {})}, {agents + "/com.example.agent.plist"})
            .empty());
    EXPECT_TRUE(restorer.restoreJobs({}, {}).empty());
    EXPECT_TRUE(runner.calls().empty());
}

// A textual Program settles the matter even when it is unusable: "a" is relative and gives no
// result, although the arguments hold a good path. A Program of another type is passed over and
// the arguments are tried.
TEST(BackgroundServiceRestorerProgramTest, TakesAnAbsoluteProgramOrTheFirstArgument) {
    const PlistValue::Array arguments{"/usr/local/bin/tool", "--flag"};
    // In the argument list only the first entry can be the program, so "tool" followed by "/bin/b"
    // gives nothing. A single entry that is not text spoils the whole list, even when the first
    // one is a good path.
    const struct {
        const char* name;
        Dictionary plist;
        std::optional<std::string> program;
    } cases[] = {
        {"program", {{"Program", "/usr/local/bin/tool"}}, "/usr/local/bin/tool"},
        {"program wins over arguments",
         {{"Program", "/bin/a"}, {"ProgramArguments", PlistValue::Array{"/bin/b"}}},
         "/bin/a"},
        {"relative program hides the arguments", {{"Program", "a"}, {"ProgramArguments", arguments}}, std::nullopt},
        {"arguments", {{"ProgramArguments", arguments}}, "/usr/local/bin/tool"},
        {"program not a text", {{"Program", 3}, {"ProgramArguments", arguments}}, "/usr/local/bin/tool"},
        {"relative first argument", {{"ProgramArguments", PlistValue::Array{"tool", "/bin/b"}}}, std::nullopt},
        {"empty arguments", {{"ProgramArguments", PlistValue::Array{}}}, std::nullopt},
        {"arguments not all texts", {{"ProgramArguments", PlistValue::Array{"/bin/a", 1}}}, std::nullopt},
        {"arguments not a list", {{"ProgramArguments", "/bin/a"}}, std::nullopt},
        {"empty program", {{"Program", ""}}, std::nullopt},
        {"neither", {{"Label", "com.example.agent"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackgroundServiceRestorer::program(c.plist), c.program);
    }
}

TEST(BackgroundServiceRestorerReadTest, ReadsADictionaryRootOfEitherFormatAndNothingElse) {
    TemporaryFolder folder;
    const std::string base = folder.path();
    const Dictionary plist = definition("com.example.agent");
    const PlistValue::Array array{"/bin/a"};
    std::string padded = xmlPropertyList(plist);
    // Puts 1 MiB of spaces between the XML prolog and the root element, where white space is
    // allowed. The document stays valid and only its size grows.
    padded.insert(padded.find("<plist"), std::string(1024 * 1024, ' '));
    ASSERT_TRUE(parsePropertyList(padded, 2 * 1024 * 1024));  // refused below for its size alone

    writeFile(base + "/xml.plist", xmlPropertyList(plist));
    writeFile(base + "/binary.plist", binaryPropertyList(plist));
    // The array and text files are well-formed property lists, so they are refused for the type of
    // their root and not for their syntax.
    writeFile(base + "/array.plist", binaryPropertyList(array));
    writeFile(base + "/text.plist", xmlPropertyList("com.example.agent"));
    // Starts with the binary format's signature, so recognizing the format is not enough to accept
    // the file.
    writeFile(base + "/garbage.plist", "bplist00 not really");
    // The first 20 bytes keep the signature but lose the trailer, which a binary property list has
    // at its end and which is needed to find the objects.
    writeFile(base + "/truncated.plist", binaryPropertyList(plist).substr(0, 20));
    writeFile(base + "/empty.plist", "");
    writeFile(base + "/large.plist", padded);
    makeFolder(base + "/folder.plist");
    // A link to a good file is read like the file itself.
    fixture::makeSymlink(base + "/link.plist", base + "/xml.plist");

    EXPECT_EQ(BackgroundServiceRestorer::readPlistFromDisk(base + "/xml.plist"), plist);
    EXPECT_EQ(BackgroundServiceRestorer::readPlistFromDisk(base + "/binary.plist"), plist);
    EXPECT_EQ(BackgroundServiceRestorer::readPlistFromDisk(base + "/link.plist"), plist);
    // The last name was not written to the folder. Every failure, from a missing file to a folder
    // in its place, gives the same empty result rather than an exception.
    for (const char* name : {"array", "text", "garbage", "truncated", "empty", "large", "folder", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BackgroundServiceRestorer::readPlistFromDisk(base + "/" + name + ".plist"), std::nullopt);
    }
}

TEST(BackgroundServiceRestorerDiskTest, TheStandardStepsReadTheDefinitionAndFollowLinksToTheProgram) {
    TemporaryFolder folder;
    // Resolves the temporary folder first, since on macOS it can lie behind a symbolic link and
    // the expected paths have to match the ones the restorer works with.
    const std::string user = realPathOf(folder.path()) + "/home";
    const std::string userAgents = user + "/Library/LaunchAgents";
    const std::string linked = userAgents + "/com.example.linked.plist",
                      dangling = userAgents + "/com.example.dangling.plist";
    writeFile(user + "/Applications/Example.app/Contents/MacOS/agent", "#!/bin/sh\n");
    fixture::makeSymlink(user + "/bin/agent", user + "/Applications/Example.app/Contents/MacOS/agent");
    // The link itself exists but its target does not, so a check that looked only at the link
    // would accept this program.
    fixture::makeSymlink(user + "/bin/gone", user + "/Applications/Gone.app/Contents/MacOS/agent");
    writeFile(linked, xmlPropertyList(definition("com.example.linked", user + "/bin/agent")));
    writeFile(dangling, binaryPropertyList(definition("com.example.dangling", user + "/bin/gone")));
    FakeCommandRunner runner;
    // Print is left without an answer, which counts as not loaded and leads to bootstrap.
    runner.answer({"/bin/launchctl", "enable", "gui/501/com.example.linked"}, CommandResult{0, ""});
    runner.answer({"/bin/launchctl", "bootstrap", "gui/501", linked}, CommandResult{0, ""});
    // No existence check is passed, so the default one decides here, together with the real
    // reader.
    const BackgroundServiceRestorer restorer{runner, uid, FileURL::directory(user + "/"),
                                             BackgroundServiceRestorer::readPlistFromDisk};

    const auto outcomes = restorer.restoreJobs(
        {record({job("com.example.linked"), job("com.example.dangling")}, {moved(linked), moved(dangling)})},
        {linked, dangling});

    // Nothing is scripted for the dangling job, but that alone would still produce an outcome with
    // false flags. Its complete absence shows that it was dropped because of its program.
    EXPECT_EQ(outcomes, (std::vector<BackgroundServiceRestoreOutcome>{{"com.example.linked", linked, true, true}}));
}

}  // namespace
}  // namespace corvanta
