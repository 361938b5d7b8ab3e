#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/foundation/FileIO.h"
#include "shared/SentinelSharedStore.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

constexpr int writerCount = 2;
constexpr int roundsPerWriter = 40;  // 80 identifiers in all, more than the cap of 64

std::string offeredIdentifier(int writer, int round) {
    return "com.writer" + std::to_string(writer) + ".app" + std::to_string(round);
}

std::string movedPath(int writer, int round) {
    return "/Applications/Writer" + std::to_string(writer) + " " + std::to_string(round) + ".app";
}

// Runs in a forked child: waits for the start signal, then records a self move and an offer per round.
[[noreturn]] void runWriter(const SentinelSharedStore& store, int writer, int startSignal) {
    char ignored = 0;
    (void)::read(startSignal, &ignored, 1);
    bool allWritten = true;
    for (int round = 0; round < roundsPerWriter; ++round) {
        allWritten &= store.mutate([&](SentinelSharedState& state) {
            state.selfMoves.push_back({movedPath(writer, round), "Writer.app", dateFromReferenceSeconds(round)});
        });
        allWritten &= store.appendOffered(offeredIdentifier(writer, round), SentinelSharedStore::offeredCap);
    }
    ::_exit(allWritten ? 0 : 1);
}

// Which writer and round an entry came from, by looking it up among all that were written.
template <typename Name>
std::map<std::string, std::pair<int, int>> origins(Name name) {
    std::map<std::string, std::pair<int, int>> result;
    for (int writer = 0; writer < writerCount; ++writer)
        for (int round = 0; round < roundsPerWriter; ++round) result[name(writer, round)] = {writer, round};
    return result;
}

TEST(SentinelSharedStoreConcurrency, TwoWritingProcessesLoseNothingAndReadersSeeWholeFiles) {
    TemporaryFolder folder;
    const SentinelSharedStore store(FileURL::file(folder.path() + "/Corvanta/sentinel-shared.json"));
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < writerCount; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(signal[1]);
            runWriter(store, writer, signal[0]);
        }
        writers.push_back(child);
    }
    ::close(signal[0]);
    ::close(signal[1]);  // end of file on the pipe starts every writer at once

    int wholeReads = 0;
    int brokenReads = 0;
    int failedWriters = 0;
    std::size_t running = writers.size();
    while (running > 0) {
        if (auto bytes = readFile(store.storeURL().path, 1 << 20)) {
            if (std::istringstream text(bytes.value()); readSentinelSharedState(text)) ++wholeReads;
            else ++brokenReads;
        }
        for (auto& pid : writers) {
            int status = 0;
            if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
                failedWriters += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(failedWriters, 0);
    EXPECT_EQ(brokenReads, 0) << "of " << wholeReads + brokenReads << " reads";

    struct stat lockInfo {};
    ASSERT_EQ(::lstat(store.lockURL().path.c_str(), &lockInfo), 0);
    EXPECT_EQ(lockInfo.st_mode & 07777, 0600u);

    const SentinelSharedState state = store.load();
    // Every self move survives, each writer's in its own order.
    ASSERT_EQ(state.selfMoves.size(), static_cast<std::size_t>(writerCount * roundsPerWriter));
    const auto moveOrigins = origins(movedPath);
    std::vector<int> nextMoveRound(writerCount, 0);
    for (const auto& move : state.selfMoves) {
        const auto [writer, round] = moveOrigins.at(move.bundlePath);
        EXPECT_EQ(round, nextMoveRound[writer]++) << move.bundlePath;
    }

    // The cap keeps the 64 newest offers: of each writer, an unbroken run up to its last round.
    ASSERT_EQ(state.recentlyOfferedBundleIDs.size(), SentinelSharedStore::offeredCap);
    const auto offerOrigins = origins(offeredIdentifier);
    std::vector<std::vector<int>> keptRounds(writerCount);
    for (const auto& identifier : state.recentlyOfferedBundleIDs) {
        const auto [writer, round] = offerOrigins.at(identifier);
        keptRounds[writer].push_back(round);
    }
    for (int writer = 0; writer < writerCount; ++writer) {
        SCOPED_TRACE(writer);
        const auto& rounds = keptRounds[writer];
        ASSERT_FALSE(rounds.empty());
        EXPECT_EQ(rounds.back(), roundsPerWriter - 1);
        for (std::size_t i = 1; i < rounds.size(); ++i) EXPECT_EQ(rounds[i], rounds[i - 1] + 1);
    }
}

}  // namespace
}  // namespace corvanta
