#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "kit/analysis/AppAnalyzer.h"
#include "testing/FakeCommandRunner.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta::test {

// One reason without its random identifier, for exact comparisons.
using EvidenceText = std::tuple<EvidenceKind, std::string, std::int64_t>;

inline std::vector<EvidenceText> texts(const std::vector<MatchEvidence>& evidence) {
    std::vector<EvidenceText> result;
    for (const auto& reason : evidence) result.emplace_back(reason.kind, reason.explanation, reason.weight);
    return result;
}

inline Date daysAgo(int days, std::chrono::hours extra = std::chrono::hours(1)) {
    return std::chrono::system_clock::now() - std::chrono::hours(24 * days) - extra;
}

// A temporary world for one analysis: a home with its Library, a system Library and a receipts
// folder, all inside one temporary folder, and the application "Sample" (com.example.App) in the
// home's Applications folder. Nothing runs and no signature is read unless a test says so.
class AnalyzerFixture : public ::testing::Test {
protected:
    AnalyzerFixture() {
        analyzer.runningApplications = [] { return std::vector<RunningApplication>{}; };
        analyzer.inspect = [](const FileURL&) { return SignatureFacts{}; };
    }

    std::string homePath(const std::string& relative) const { return home.path(relative); }
    std::string systemPath(const std::string& relative) const { return system.path(relative); }

    FileURL homeLibrary() const { return FileURL::directory(home.path("Library")); }
    FileURL systemLibrary() const { return FileURL::directory(system.home()); }
    FileURL receipts() const { return FileURL::directory(folder.path() + "/receipts"); }

    // The search location whose folder is this path (relative to the temporary folder's root).
    AppAnalyzer::SearchLocation location(const std::string& folderPath) const {
        for (const auto& candidate : analyzer.searchLocations(homeLibrary(), systemLibrary())) {
            if (candidate.url.path == folderPath) return candidate;
        }
        ADD_FAILURE() << "no search location " << folderPath;
        return {};
    }
    AppAnalyzer::SearchLocation homeLocation(const std::string& folderInLibrary) const {
        return location(home.path("Library/" + folderInLibrary));
    }
    AppAnalyzer::SearchLocation systemLocation(const std::string& folderInLibrary) const {
        return location(system.path(folderInLibrary));
    }

    std::optional<FileFinding> evaluate(const std::string& path, const AppAnalyzer::SearchLocation& where,
                                        bool running = false, const std::vector<AppIdentity>& coInstalled = {},
                                        const std::vector<SystemExtensionRecord>& catalog = {}) const {
        return analyzer.evaluate(FileURL::fromPath(path), where, identity, appURL, running, coInstalled, catalog);
    }

    AnalysisSnapshot analyze(const std::vector<AppIdentity>& coInstalled = {},
                             const std::vector<MatchEvidence>& embedded = {}) const {
        return analyzer.analyze(identity, appURL, embedded, coInstalled, homeLibrary(), systemLibrary(), receipts());
    }

    TemporaryFolder folder;
    MacHomeBuilder home{folder.path() + "/home"};
    MacHomeBuilder system{folder.path() + "/SystemLibrary"};
    std::shared_ptr<FakeCommandRunner> runner = std::make_shared<FakeCommandRunner>();
    AppAnalyzer analyzer{runner};
    AppIdentity identity{"Sample", "com.example.App", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt};
    FileURL appURL = FileURL::directory(folder.path() + "/home/Applications/Sample.app");
};

}  // namespace corvanta::test
