#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/KeyedArchiveBuilder.h"

namespace corvanta {

// One item of the background-item database as a fixture; absent fields are not written.
struct BackgroundItemFixture {
    std::optional<std::string> identifier{};
    std::optional<std::string> name{};
    std::optional<std::string> developerName{};
    std::optional<std::string> teamIdentifier{};
    std::optional<std::string> bundleIdentifier{};
    std::vector<std::string> associatedBundleIdentifiers{};  // written as an archived array when not empty
    std::optional<std::string> executablePath{};
    std::optional<std::string> url{};  // an archived URL whose relative part is this text, without a base
    std::optional<std::string> container{};
    std::optional<std::int64_t> type{};
    std::optional<std::int64_t> disposition{};
    std::vector<BackgroundItemFixture> items{};
};

// Writes background-item store files in their three shapes (version-16 store, single-scope
// archive, scope index), binary or XML. Items and scopes are added first and give references;
// archive() reaches the table for faulty shapes.
//   BackgroundItemArchiveBuilder store;
//   const auto agent = store.item({.identifier = "8.com.example.agent", .type = 8});
//   std::string bytes = store.v16Store({{store.scopeText(scope), {agent}}}, PlistFormat::binary);
class BackgroundItemArchiveBuilder {
public:
    PlistValue item(const BackgroundItemFixture& item);
    PlistValue scopeText(std::string scope) { return archive_.string(std::move(scope)); }
    PlistValue scopeBytes(std::string_view uuid) { return archive_.uuid(uuid); }

    std::string v16Store(std::vector<std::pair<PlistValue, std::vector<PlistValue>>> scopes, PlistFormat format);
    std::string scopeArchive(PlistValue scope, std::vector<PlistValue> items, PlistFormat format);
    std::string scopeIndex(std::vector<PlistValue> scopes, PlistFormat format);

    KeyedArchiveBuilder& archive() { return archive_; }

private:
    KeyedArchiveBuilder archive_;
};

}  // namespace corvanta
