/*
 * Checks which facts are read from the code signature of an app's main executable: signing
 * identifier, team and application groups. app() writes a bundle whose property list names the
 * executable, and signedExecutable() produces the bytes to put there. When the signature can't be
 * reached or read, the facts are empty instead of partly filled.
 */
#include "kit/inspection/SignatureInspector.h"

#include <gtest/gtest.h>

#include "platform/plist/PropertyList.h"
#include "testing/BundleBuilder.h"
#include "testing/FixtureFiles.h"
#include "testing/MachOWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class SignatureInspectorTest : public ::testing::Test {
protected:
    // An application bundle whose executable "Example" holds the given bytes.
    FileURL app(const std::string& executableBytes, const std::string& executableName = "Example") {
        const std::string bundle = folder_.path() + "/Example.app";
        BundleBuilder(bundle).identifier("com.example.App").info("CFBundleExecutable", executableName).build();
        // The file is called Example whatever executableName says, so another name makes the
        // property list point elsewhere. A further call writes to the same bundle path, so inspect
        // one result before building the next.
        fixture::writeFile(bundle + "/Contents/MacOS/Example", executableBytes);
        return FileURL::directory(bundle);
    }

    static std::string signedExecutable(std::optional<std::string> entitlements) {
        const MachOWriter::Signature signature{"com.example.App", "ABCDE12345", std::move(entitlements)};
        const std::string slice = MachOWriter::thin({true, ByteOrder::little, signature});
        // A universal file with two identical slices, so the facts are the same whichever slice is
        // read.
        return MachOWriter::fat({slice, slice});
    }

    TemporaryFolder folder_;
};

TEST_F(SignatureInspectorTest, ReadsIdentifiersAndApplicationGroups) {
    const auto facts = SignatureInspector().inspect(
        app(signedExecutable(MachOWriter::entitlements({"ABCDE12345.com.example.shared", "group.com.example"}))));
    EXPECT_EQ(facts, (SignatureFacts{"com.example.App", "ABCDE12345", {"ABCDE12345.com.example.shared", "group.com.example"}}));
}

TEST_F(SignatureInspectorTest, ApplicationGroupsMustBeAListOfStrings) {
    // Each row spoils only the entitlements, so identifier and team must survive. In the last row
    // a single number discards the whole list, including the valid group next to it.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"no entitlements", std::nullopt},
        {"entitlements that are no property list", "<plist><dict><key>"},
        {"entitlements that are no dictionary", xmlPropertyList(PlistValue(PlistValue::Array{"x"}))},
        {"groups that are a string", xmlPropertyList(PlistValue(PlistValue::Dictionary{
                                         {"com.apple.security.application-groups", "group.com.example"}}))},
        {"groups with a number among them",
         xmlPropertyList(PlistValue(PlistValue::Dictionary{
             {"com.apple.security.application-groups", PlistValue::Array{"group.com.example", 7}}}))},
    };
    for (const auto& [name, entitlements] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SignatureInspector().inspect(app(signedExecutable(entitlements))),
                  (SignatureFacts{"com.example.App", "ABCDE12345", {}}));
    }
}

TEST_F(SignatureInspectorTest, EmptyFactsWithoutAReadableSignature) {
    const std::string signedBytes = signedExecutable(std::nullopt);
    const std::string thin = MachOWriter::thin({true, ByteOrder::little, MachOWriter::Signature{"x", "T", std::nullopt}});
    EXPECT_EQ(SignatureInspector().inspect(app(MachOWriter::thin({}))), SignatureFacts{});
    // A signed file that is one byte short gives no facts at all.
    EXPECT_EQ(SignatureInspector().inspect(app(thin.substr(0, thin.size() - 1))), SignatureFacts{});
    // The signed bytes are on disk, but under a name the property list does not mention.
    EXPECT_EQ(SignatureInspector().inspect(app(signedBytes, "Missing")), SignatureFacts{});
    // Seen from the MacOS folder this path leads back to the signed file, yet it is not followed:
    // the executable has to be given as a plain name.
    EXPECT_EQ(SignatureInspector().inspect(app(signedBytes, "../MacOS/Example")), SignatureFacts{});
    EXPECT_EQ(SignatureInspector().inspect(FileURL::directory(folder_.path() + "/Nothing.app")), SignatureFacts{});
}

}  // namespace
}  // namespace corvanta
