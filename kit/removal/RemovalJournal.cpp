#include "kit/removal/RemovalJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

constexpr std::size_t maximumJournalBytes = std::size_t{64} << 20;
constexpr std::size_t maximumJournals = 256;

std::string encodedLine(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// Only complete lines count: a line cut short is the tail of a write that never finished.
std::optional<UninstallRecord> recordFrom(const std::string& bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.emplace_back(bytes.data() + start, end - start);
    if (lines.empty()) return std::nullopt;
    const auto header = parseJson(lines.front(), maximumJournalBytes);
    if (!header || !header.value().is_object()) return std::nullopt;
    UninstallRecord record;
    try {
        record.createdAt = dateFromReferenceSeconds(jsonfield::number(header.value(), "startedAt"));
        record.preRemovalSnapshot = jsonfield::member(header.value(), "preRemovalSnapshot").get<AnalysisSnapshot>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    record.id = makeUuidString();
    record.identity = record.preRemovalSnapshot.identity;
    for (auto line = std::next(lines.begin()); line != lines.end(); ++line) {
        auto operation = decodeJson<TrashOperation>(*line, maximumJournalBytes);
        if (operation) record.operations.push_back(std::move(operation).value());
    }
    return record;
}

}  // namespace

std::shared_ptr<RemovalJournal> RemovalJournal::start(const std::string& folder, const AnalysisSnapshot& preRemoval,
                                                      Date startedAt) {
    if (!createDirectories(folder)) return nullptr;
    const std::string path = paths::appendingPathComponent(folder, namePrefix + makeUuidString() + ".jsonl");
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return nullptr;
    std::shared_ptr<RemovalJournal> journal(new RemovalJournal(std::move(fd), path));
    Json header = Json::object();
    header["startedAt"] = secondsSinceReferenceDate(startedAt);
    header["preRemovalSnapshot"] = preRemoval;
    if (!journal->writeLine(encodedLine(header))) {
        journal->finish();
        return nullptr;
    }
    return journal;
}

void RemovalJournal::recordMove(const TrashOperation& operation) {
    if (operation.succeeded) (void)writeLine(encodedLine(Json(operation)));
}

void RemovalJournal::finish() {
    fd_.reset();
    (void)::unlink(path_.c_str());
}

bool RemovalJournal::writeLine(const std::string& line) {
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd_.get(), line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<RemovalJournal::Unfinished> RemovalJournal::unfinished(const std::string& folder) {
    std::vector<Unfinished> found;
    const auto names = listDirectory(folder, {.skipHiddenItems = true, .maxEntries = 4096});
    if (!names) return found;
    for (const std::string& name : names.value()) {
        if (!name.starts_with(namePrefix) || found.size() >= maximumJournals) continue;
        const std::string path = paths::appendingPathComponent(folder, name);
        const auto bytes = readFile(path, maximumJournalBytes);
        if (!bytes) continue;
        if (auto record = recordFrom(bytes.value())) found.push_back({std::move(*record), path});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Unfinished& a, const Unfinished& b) { return a.record.createdAt < b.record.createdAt; });
    return found;
}

}  // namespace corvanta
