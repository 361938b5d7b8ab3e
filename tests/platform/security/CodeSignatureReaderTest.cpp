/*
 * Checks that a code signature can be read out of Mach-O images and that damaged input gives an
 * empty result. MachOWriter builds well-formed bytes, the tests reshape, patch or cut them, and
 * the outcome is compared with one set of expected facts. Whole files go through
 * CodeSignatureReader::readExecutable, mostly by way of an in-memory file owned by the fixture,
 * while bare signature blobs go straight to parseEmbeddedSignature. The numeric offsets in the
 * patch tables depend on the exact layout MachOWriter produces, so a change to that layout must be
 * carried into them.
 */
#include "platform/security/CodeSignatureReader.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/foundation/UniqueFd.h"
#include "platform/security/ByteView.h"
#include "platform/security/MachOFile.h"
#include "testing/MachOWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Holds the same three values as expectedFacts, so the two must change together. Members not
// listed here, such as codeDirectoryVersion, keep their defaults.
MachOWriter::Signature fullSignature() {
    return {"com.example.App", "ABCDE12345", MachOWriter::entitlements({"ABCDE12345.com.example.shared"})};
}

EmbeddedSignature expectedFacts() {
    return {"com.example.App", "ABCDE12345", MachOWriter::entitlements({"ABCDE12345.com.example.shared"})};
}

class CodeSignatureFiles : public ::testing::Test {
protected:
    // Rewrites one memory-backed file: the sweeps below read thousands of variants.
    std::optional<EmbeddedSignature> readBytes(const std::string& bytes) {
        // Emptying the file first drops the tail of a longer earlier variant, which would
        // otherwise follow the new bytes.
        EXPECT_EQ(::ftruncate(memory_.get(), 0), 0);
        EXPECT_EQ(::pwrite(memory_.get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        // Opening the /proc path gives the reader its own file offset, starting at 0. The path
        // works only while memory_ keeps the descriptor open.
        return CodeSignatureReader::readExecutable("/proc/self/fd/" + std::to_string(memory_.get()));
    }

    TemporaryFolder folder_;
    UniqueFd memory_{::memfd_create("executable", MFD_CLOEXEC)};
};

struct ImageCase {
    const char* name;
    std::function<std::string()> build;
};

TEST_F(CodeSignatureFiles, ReadsEveryImageShape) {
    const auto thin = [](bool is64Bit, ByteOrder order) {
        return MachOWriter::thin({is64Bit, order, fullSignature()});
    };
    const std::vector<ImageCase> cases = {
        {"thin 64-bit little-endian", [&] { return thin(true, ByteOrder::little); }},
        {"thin 32-bit little-endian", [&] { return thin(false, ByteOrder::little); }},
        {"thin 64-bit big-endian", [&] { return thin(true, ByteOrder::big); }},
        {"thin 32-bit big-endian", [&] { return thin(false, ByteOrder::big); }},
        {"fat", [&] { return MachOWriter::fat({thin(true, ByteOrder::little), thin(false, ByteOrder::little)}); }},
        {"fat, byte-swapped header", [&] { return MachOWriter::fat({thin(true, ByteOrder::little)}, false, ByteOrder::little); }},
        {"fat with 64-bit fields", [&] { return MachOWriter::fat({thin(true, ByteOrder::little)}, true); }},
        {"fat with 64-bit fields, byte-swapped", [&] { return MachOWriter::fat({thin(true, ByteOrder::big)}, true, ByteOrder::little); }},
        {"fat whose first member is unsigned", [&] {
             // The unsigned member comes first, so the reader has to go on to the second one to
             // find the facts.
             return MachOWriter::fat({MachOWriter::thin({}), thin(true, ByteOrder::little)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBytes(c.build()), expectedFacts());
    }
}

TEST_F(CodeSignatureFiles, TeamIdentifierNeedsACodeDirectoryThatRecordsOne) {
    auto signature = fullSignature();
    // A code directory of this version has no field for the team identifier. The signature still
    // names a team, yet the reader must report none rather than take other bytes for its offset.
    signature.codeDirectoryVersion = 0x20100;
    const auto facts = readBytes(MachOWriter::thin({true, ByteOrder::little, signature}));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->identifier, "com.example.App");
    EXPECT_EQ(facts->teamIdentifier, std::nullopt);

    // Here the directory is of the default version but no team or entitlements were given, so both
    // come back empty while the identifier is still read.
    const auto withoutTeamOrEntitlements =
        readBytes(MachOWriter::thin({true, ByteOrder::little, MachOWriter::Signature{"tool", std::nullopt, std::nullopt}}));
    EXPECT_EQ(withoutTeamOrEntitlements, (EmbeddedSignature{"tool", std::nullopt, std::nullopt}));
}

// An unsigned image, an empty file, a script, a missing path and a directory all end in the same
// empty result, so a caller cannot tell them apart by it.
TEST_F(CodeSignatureFiles, GivesNothingWithoutAReadableSignature) {
    EXPECT_EQ(readBytes(MachOWriter::thin({})), std::nullopt);
    EXPECT_EQ(readBytes(""), std::nullopt);
    EXPECT_EQ(readBytes("#!/bin/sh\necho hello\n"), std::nullopt);
    EXPECT_EQ(CodeSignatureReader::readExecutable(folder_.path() + "/missing"), std::nullopt);
    EXPECT_EQ(CodeSignatureReader::readExecutable(folder_.path()), std::nullopt);
    // A named pipe with no writer must not stall the reader.
    const std::string pipe = folder_.path() + "/Pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A plain read-only open of a FIFO blocks until a writer appears, so a reader that opened it
    // that way would hang here instead of failing the check.
    EXPECT_EQ(CodeSignatureReader::readExecutable(pipe), std::nullopt);
}

// Patches one 32-bit field of a built image before it is read.
struct Patch {
    const char* name;
    std::function<std::string()> build;
};

// Works on its own copy, so one base image can serve many cases. For 0x12345678 the first byte
// written is 0x12 in big-endian order (shift 24) and 0x78 in little-endian order (shift 0). The
// caller must keep offset + 4 within the bytes, since the indexing is unchecked.
std::string patched(std::string bytes, std::size_t offset, std::uint32_t value, ByteOrder order) {
    for (int i = 0; i < 4; ++i) {
        const int shift = order == ByteOrder::big ? 24 - 8 * i : 8 * i;
        bytes[offset + i] = static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

// Finds the super-blob by its big-endian magic, 0xFADE0CC0, which is stored in that order whatever
// the byte order of the image. Without a match the result is npos, which a later substr would
// answer with an exception.
std::size_t signatureStart(const std::string& image) { return image.find("\xFA\xDE\x0C\xC0"); }

TEST_F(CodeSignatureFiles, RejectsMalformedImages) {
    const std::string thin = MachOWriter::thin({true, ByteOrder::little, fullSignature()});
    // A fat file starts with an 8-byte header, followed by the member entries. In the plain form
    // the member's size is 12 bytes into its entry; in the wide form the 64-bit offset begins 8
    // bytes in. The first member itself starts at byte 4096.
    const std::string fat = MachOWriter::fat({thin});
    const std::string wideFat = MachOWriter::fat({thin}, true);
    constexpr ByteOrder little = ByteOrder::little;
    constexpr ByteOrder big = ByteOrder::big;
    // Offsets in the 64-bit image: header 32 bytes, UUID command 24, then the signature command.
    const std::size_t signatureCommand = 32 + 24;
    // Byte 16 of the thin image holds the number of load commands, 2, and byte 20 their total
    // size, 24 + 16 = 40. Within a command, its own size is at +4, and the signature command adds
    // the data offset at +8 and the data length at +12.
    const std::vector<Patch> cases = {
        {"load-command bytes beyond the image", [&] { return patched(thin, 20, 0x10000, little); }},
        {"load-command bytes above the cap", [&] { return patched(thin, 20, 0xFFFFFFF0, little); }},
        {"more commands than bytes", [&] { return patched(thin, 16, 3, little); }},
        {"command smaller than its header", [&] { return patched(thin, 32 + 4, 4, little); }},
        {"command longer than the command area", [&] { return patched(thin, 32 + 4, 1000, little); }},
        {"signature command too short", [&] {
             // The total is cut to 32 along with the command, so the command area still ends
             // exactly where the commands do. Only the missing offset and length fields are left
             // as a reason to reject.
             return patched(patched(thin, signatureCommand + 4, 8, little), 20, 24 + 8, little);
         }},
        {"signature beyond the image", [&] { return patched(thin, signatureCommand + 8, 0xFFFFFF00, little); }},
        {"signature of length zero", [&] { return patched(thin, signatureCommand + 12, 0, little); }},
        {"signature longer than the cap", [&] { return patched(thin, signatureCommand + 12, 0xFFFFFFFF, little); }},
        {"no fat members", [&] { return patched(fat, 4, 0, big); }},
        {"too many fat members", [&] { return patched(fat, 4, 100000, big); }},
        {"fat member beyond the file", [&] { return patched(fat, 8 + 12, 0x7FFFFFFF, big); }},
        {"wide fat member whose end overflows", [&] {
             // The two patches fill the high and low halves of the offset, giving
             // 0xFFFFFFFFFFFFF000. Adding a size of 4096 or more wraps past 2^64 to a small end
             // that would seem to lie inside the file.
             return patched(patched(wideFat, 8 + 8, 0xFFFFFFFF, big), 8 + 12, 0xFFFFF000, big);
         }},
        {"fat member that is not a Mach-O image", [&] { return patched(fat, 4096, 0x12345678, big); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBytes(c.build()), std::nullopt);
    }
}

TEST(EmbeddedSignatureTest, RejectsMalformedBlobs) {
    const std::string good = MachOWriter::codeSignature(fullSignature());
    // Proves that the unpatched blob parses, so each rejection below comes from its patch.
    ASSERT_EQ(parseEmbeddedSignature(good), expectedFacts());
    constexpr ByteOrder big = ByteOrder::big;
    // Layout as written: super-blob header 12, index of three entries 24, then the code directory.
    const std::size_t directory = 12 + 24;
    // Index entries are 8 bytes, a type and then an offset, so the third entry starts at 12 + 16 =
    // 28 and its offset field is at 32.
    const std::size_t entitlementsIndex = 12 + 16;
    // The oversized index count is chosen for its product: 0x20000000 entries of 8 bytes make
    // 2^32, which 32-bit arithmetic would wrap to 0 and accept.
    const std::vector<Patch> cases = {
        {"wrong super-blob magic", [&] { return patched(good, 0, 0xFADE0C01, big); }},
        {"super-blob longer than its bytes", [&] { return patched(good, 4, good.size() + 1, big); }},
        {"super-blob shorter than its header", [&] { return patched(good, 4, 8, big); }},
        {"index longer than the super-blob", [&] { return patched(good, 8, 0x20000000, big); }},
        {"no code directory", [&] { return patched(good, 12, 9, big); }},
        {"code directory outside the super-blob", [&] { return patched(good, 16, 0xFFFFFFF0, big); }},
        {"wrong code-directory magic", [&] { return patched(good, directory, 0xFADE0C00, big); }},
        {"code directory shorter than a blob header", [&] { return patched(good, directory + 4, 4, big); }},
        {"code directory past the super-blob", [&] { return patched(good, directory + 4, 0x100000, big); }},
        {"identifier outside the code directory", [&] { return patched(good, directory + 20, 0x1000, big); }},
        {"identifier without its terminator", [&] {
             // Cut the directory just before the identifier's NUL.
             return patched(good, directory + 4, 52 + 15, big);
         }},
        {"team identifier outside the code directory", [&] { return patched(good, directory + 48, 0x1000, big); }},
        {"code directory too short for its version", [&] { return patched(good, directory + 4, 44, big); }},
        {"identifier that is not UTF-8", [&] {
             std::string bytes = good;
             // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte.
             bytes[directory + 52] = '\xC3';
             bytes[directory + 53] = '\x28';
             return bytes;
         }},
        {"entitlements blob with the wrong magic", [&] {
             // The entitlements' position depends on the length of the directory before them, so
             // it is read from the index instead of being fixed here.
             const std::size_t offset = *ByteView(good).uint32At(entitlementsIndex + 4, big);
             return patched(good, offset, 0xFADE7172, big);
         }},
        {"entitlements outside the super-blob", [&] { return patched(good, entitlementsIndex + 4, 0x7FFFFFFF, big); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseEmbeddedSignature(c.build()), std::nullopt);
    }
}

TEST(EmbeddedSignatureTest, EveryTruncationGivesNothing) {
    const std::string bytes = MachOWriter::codeSignature(fullSignature());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ASSERT_EQ(parseEmbeddedSignature(std::string_view(bytes).substr(0, length)), std::nullopt) << length;
    }
}

TEST_F(CodeSignatureFiles, EveryTruncationOfAThinImageGivesNothing) {
    const std::string bytes = MachOWriter::thin({false, ByteOrder::big, fullSignature()});
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // Even the cut of a single byte must fail, so this relies on the signature reaching to the
        // very end of the image; padding after it would leave a readable file.
        ASSERT_EQ(readBytes(bytes.substr(0, length)), std::nullopt) << length;
    }
    EXPECT_EQ(readBytes(bytes), expectedFacts());
}

TEST_F(CodeSignatureFiles, EveryTruncationOfAFatFileGivesNothing) {
    const std::string bytes =
        MachOWriter::fat({MachOWriter::thin({}), MachOWriter::thin({true, ByteOrder::little, fullSignature()})});
    // The odd step makes the cuts fall at every remainder of 4 and 8, inside fields as well as
    // between them, with far fewer reads than a step of 1.
    for (std::size_t length = 0; length < bytes.size(); length += 13) {
        ASSERT_EQ(readBytes(bytes.substr(0, length)), std::nullopt) << length;
    }
}

TEST_F(CodeSignatureFiles, SurvivesEveryByteOverwritten) {
    const std::string bytes = MachOWriter::fat({MachOWriter::thin({true, ByteOrder::little, fullSignature()})});
    // These offsets hit the first, most significant byte of big-endian header fields. At offset 4,
    // for instance, a member count of 1 becomes 0x7F000001.
    for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{16}}) {
        for (const char value : {'\x00', '\x7F', '\xFF'}) {
            std::string damaged = bytes;
            damaged[offset] = value;
            (void)readBytes(damaged);
        }
    }
    // Taken from the undamaged bytes, because a damaged copy may no longer contain the magic.
    const std::size_t signature = signatureStart(bytes);
    // Many overwrites leave a readable signature, so the results are discarded and only a crash or
    // an exception fails the test. The blob is also parsed directly, as damage in the image around
    // it can stop readBytes before it gets that far.
    for (std::size_t offset = 4096; offset < bytes.size(); ++offset) {
        for (const char value : {'\x00', '\xFF'}) {
            std::string damaged = bytes;
            damaged[offset] = value;
            (void)parseEmbeddedSignature(std::string_view(damaged).substr(signature));
            (void)readBytes(damaged);
        }
    }
}

TEST(ByteViewTest, RefusesReadsOutsideTheWindow) {
    const ByteView view(std::string_view("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(view.uint32At(0, ByteOrder::big), 0x01020304u);
    EXPECT_EQ(view.uint32At(1, ByteOrder::little), 0x05040302u);
    EXPECT_EQ(view.uint32At(2, ByteOrder::big), std::nullopt);
    EXPECT_EQ(view.uint64At(0, ByteOrder::big), std::nullopt);
    // SIZE_MAX - 1 + 4 wraps to 2, so a plain sum would pass as lying inside the five bytes.
    EXPECT_EQ(view.uint32At(SIZE_MAX - 1, ByteOrder::big), std::nullopt);
    EXPECT_FALSE(view.slice(3, 3));
    EXPECT_FALSE(view.slice(SIZE_MAX, 2));
    // An empty slice exactly at the end is still inside the window.
    EXPECT_TRUE(view.slice(5, 0));
    EXPECT_EQ(view.cStringAt(0), std::nullopt);
    EXPECT_EQ(ByteView(std::string_view("ab\0c", 4)).cStringAt(1), "b");
    EXPECT_EQ(checkedAdd(UINT64_MAX, 1), std::nullopt);
    EXPECT_EQ(checkedAdd(2, 3), 5u);
}

}  // namespace
}  // namespace corvanta
