/*
 * Pins the names and signing requirements that separate programs have to agree on. The values are
 * spelled out as literals, so a change to a constant fails here even if the code using it still
 * agrees with itself. The requirement strings are checked both for their exact text and for being
 * compilable.
 */
#include "shared/Identifiers.h"

#include <gtest/gtest.h>

#include "shared/CVHelperFailureMessage.h"
#include "shared/CodeSigningRequirements.h"

namespace corvanta {
namespace {

TEST(FixedIdentifiers, HaveTheirContractValues) {
    EXPECT_EQ(cvAppBundleIdentifier, "com.dwo.corvanta");
    EXPECT_EQ(cvHelperIdentifier, "com.dwo.corvanta.helper");
    EXPECT_EQ(cvHelperMachServiceName, "com.dwo.corvanta.helper");
    EXPECT_EQ(cvSentinelIdentifier, "com.dwo.corvanta.sentinel");
    EXPECT_EQ(cvHelperPlistName, "com.dwo.corvanta.helper.plist");
    EXPECT_EQ(cvSentinelPlistName, "com.dwo.corvanta.sentinel.plist");
    EXPECT_EQ(cvLeftoverCheckIdentifier, "com.dwo.corvanta.leftovercheck");
    EXPECT_EQ(cvHelperVersion, "4");
    EXPECT_EQ(CVHelperFailureMessage::trashFolderUnavailable, "Could not open your Trash folder.");
}

TEST(FixedIdentifiers, LeftoverCheckPlistNameIsTheLabelWithPlistAppendedOnce) {
    EXPECT_EQ(cvLeftoverCheckPlistName, std::string(cvLeftoverCheckIdentifier) + ".plist");
    EXPECT_EQ(cvLeftoverCheckPlistName, "com.dwo.corvanta.leftovercheck.plist");
    EXPECT_EQ(cvLeftoverCheckPlistName.data(), cvLeftoverCheckPlistName.data());
}

TEST(CodeSigningRequirements, NameThePeerTheAppleAnchorAndTheTeam) {
    // Taken from the constant, so the expected texts below follow the team while the rest of each
    // requirement stays fixed.
    const std::string team = cvTeamIdentifier;
    ASSERT_EQ(team.size(), 10u);
    // The three clauses work together: the identifier alone can be claimed by any signer, and the
    // Apple anchor alone admits other developers, so the team in the leaf certificate is needed as
    // well.
    EXPECT_EQ(cvClientCodeSigningRequirement,
              "identifier \"com.dwo.corvanta\" and anchor apple generic and certificate leaf[subject.OU] = \"" +
                  team + "\"");
    EXPECT_EQ(cvHelperCodeSigningRequirement,
              "identifier \"com.dwo.corvanta.helper\" and anchor apple generic and certificate leaf[subject.OU] = \"" +
                  team + "\"");
}

TEST(CodeSigningRequirements, CompileOnlyWhenWellFormed) {
    EXPECT_TRUE(cvRequirementCompiles(cvClientCodeSigningRequirement));
    EXPECT_TRUE(cvRequirementCompiles(cvHelperCodeSigningRequirement));
    // Empty text, a dangling "and" and an unbalanced quote must each be reported as false.
    EXPECT_FALSE(cvRequirementCompiles(""));
    EXPECT_FALSE(cvRequirementCompiles("identifier \"com.dwo.corvanta\" and"));
    EXPECT_FALSE(cvRequirementCompiles("identifier com.dwo.corvanta\""));
}

}  // namespace
}  // namespace corvanta
