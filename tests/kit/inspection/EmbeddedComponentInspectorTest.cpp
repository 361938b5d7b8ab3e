/*
 * Builds a made-up app bundle in a temporary folder and checks what the inspector says about the
 * components inside it. The fixture helpers write files below the bundle path, inspect() runs the
 * inspector on it, and explanations() reduces the evidence to its sentences. Each kind of
 * component gives at most one sentence. Login items and launch agents also contribute identifiers.
 */
#include "kit/inspection/EmbeddedComponentInspector.h"

#include <gtest/gtest.h>

#include "platform/plist/PropertyList.h"
#include "testing/BundleBuilder.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class EmbeddedComponentInspectorTest : public ::testing::Test {
protected:
    std::string inside(const std::string& relative) const { return app_ + "/" + relative; }
    // An empty file is enough where components are counted and named by their folder entry alone.
    void touch(const std::string& relative) { fixture::writeFile(inside(relative), ""); }
    void agent(const std::string& name, const PlistValue::Dictionary& content) {
        fixture::writeFile(inside("Contents/Library/LaunchAgents/" + name), xmlPropertyList(PlistValue(content)));
    }
    // Also checks kind and weight for each piece of evidence, so a test that goes through here
    // confirms that embedded components add nothing to a score.
    std::vector<std::string> explanations(const EmbeddedComponentInspection& inspection) const {
        std::vector<std::string> texts;
        for (const auto& evidence : inspection.evidence) {
            EXPECT_EQ(evidence.kind, EvidenceKind::embeddedComponent);
            EXPECT_EQ(evidence.weight, 0);
            texts.push_back(evidence.explanation);
        }
        return texts;
    }
    EmbeddedComponentInspection inspect() const { return EmbeddedComponentInspector().inspect(FileURL::directory(app_)); }

    // Must stay declared before app_, whose initializer calls folder_.path(). Members are
    // initialized in declaration order.
    TemporaryFolder folder_;
    std::string app_ = folder_.path() + "/Example.app";
};

TEST_F(EmbeddedComponentInspectorTest, NamesUpToFourEntriesAndCountsTheRest) {
    // Written first but expected last: the sentences follow a fixed order of component kinds, not
    // the order of creation. A count of one also takes the singular "component".
    touch("Contents/Library/LaunchServices/com.example.helper");
    // Four entries are the most that are named in full. The five system extensions below name four
    // and end with "and 1 more".
    for (const auto name : {"A.appex", "B.appex", "C.appex", "D.appex"}) touch(std::string("Contents/PlugIns/") + name);
    // Six files are written but five are counted, because the hidden one is skipped.
    for (const auto name : {"E1.systemextension", "E2.systemextension", "E3.systemextension", "E4.systemextension",
                            "E5.systemextension", ".hidden"}) {
        touch(std::string("Contents/Library/SystemExtensions/") + name);
    }
    touch("Contents/Library/LoginItems/.DS_Store");  // hidden only: counts as empty
    EXPECT_EQ(explanations(inspect()),
              (std::vector<std::string>{
                  "The app bundle contains 4 extension or plug-in components: A.appex, B.appex, C.appex, D.appex. These are "
                  "contained inside the selected app bundle.",
                  "The app bundle contains 5 system extension components: E1.systemextension, E2.systemextension, "
                  "E3.systemextension, E4.systemextension, and 1 more. These are contained inside the selected app bundle.",
                  "The app bundle contains 1 helper component: com.example.helper. These are contained inside the selected "
                  "app bundle.",
              }));
    // The helper's file name looks like an identifier, yet none of these three kinds supplies one.
    EXPECT_TRUE(inspect().identifiers.empty());
}

TEST_F(EmbeddedComponentInspectorTest, LoginItemsAndLaunchAgentsGiveIdentifiers) {
    BundleBuilder(inside("Contents/Library/LoginItems/Helper.app")).identifier("com.example.LoginHelper").build();
    // Has no bundle identifier, so it is counted and named as a login item but adds nothing to the
    // identifiers.
    BundleBuilder(inside("Contents/Library/LoginItems/Nameless.app")).name("Nameless").build();
    agent("com.example.agent.plist", {{"Label", "com.example.agent"}});
    // Repeats the login item's identifier as a label. The agent sentence still lists it, while the
    // identifier list holds it once.
    agent("com.example.duplicate.plist", {{"Label", "com.example.LoginHelper"}});
    // Of the seven files in the agent folder only two count. A missing label, a label that is a
    // number, an extension in capitals, a hidden name and broken XML each rule a file out without
    // disturbing the others.
    agent("no-label.plist", {{"ProgramArguments", PlistValue::Array{"/bin/true"}}});
    agent("number-label.plist", {{"Label", 5}});
    agent("upper.PLIST", {{"Label", "com.example.upper"}});
    agent(".hidden.plist", {{"Label", "com.example.hidden"}});
    fixture::writeFile(inside("Contents/Library/LaunchAgents/broken.plist"), "<plist><dict>");

    const auto inspection = inspect();
    EXPECT_EQ(explanations(inspection),
              (std::vector<std::string>{
                  "The app bundle contains 2 login item components: Helper.app, Nameless.app. These are contained inside "
                  "the selected app bundle.",
                  "The app bundle declares 2 user launch agents: com.example.agent, com.example.LoginHelper.",
              }));
    EXPECT_EQ(inspection.identifiers, (std::vector<std::string>{"com.example.LoginHelper", "com.example.agent"}));
}

TEST_F(EmbeddedComponentInspectorTest, OneLaunchAgentInTheSingular) {
    agent("a.plist", {{"Label", "com.example.one"}});
    EXPECT_EQ(explanations(inspect()),
              std::vector<std::string>{"The app bundle declares 1 user launch agent: com.example.one."});
}

TEST_F(EmbeddedComponentInspectorTest, AnAgentFolderWithoutLabelsAddsNothing) {
    // The folder and a readable property list exist, but without a label there is no agent to
    // name, so no sentence with a count of zero appears.
    agent("a.plist", {{"Program", "/bin/true"}});
    EXPECT_TRUE(inspect().evidence.empty());
    EXPECT_TRUE(inspect().identifiers.empty());
    // A bundle that does not exist gives an empty result, not an error.
    EXPECT_TRUE(EmbeddedComponentInspector().inspect(FileURL::directory(folder_.path() + "/Missing.app")).evidence.empty());
}

}  // namespace
}  // namespace corvanta
