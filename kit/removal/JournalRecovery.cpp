#include "kit/removal/JournalRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

constexpr std::size_t headerLineBytes = std::size_t{32} << 20;
constexpr std::size_t itemLineBytes = std::size_t{64} << 10;
constexpr std::size_t readChunkBytes = std::size_t{64} << 10;

// Complete lines of a journal, read in chunks within a per-journal cap and a shared budget. A NUL
// byte ends the journal: our lines never hold one, and a power loss leaves zeros after the last
// synced write.
class LineReader {
public:
    LineReader(int fd, std::size_t cap, std::size_t& budget) : fd_(fd), cap_(cap), budget_(budget) {}

    // The next complete line; none at the end, at a tail cut short, or beyond `maxBytes`.
    std::optional<std::string> next(std::size_t maxBytes) {
        while (true) {
            if (const auto end = buffer_.find('\n', position_); end != std::string::npos) {
                std::string line = buffer_.substr(position_, end - position_);
                position_ = end + 1;
                return line;
            }
            if (buffer_.size() - position_ > maxBytes || ended_) return std::nullopt;
            buffer_.erase(0, position_);
            position_ = 0;
            readChunk();
        }
    }

    bool outOfBudget() const { return outOfBudget_; }
    bool startsWithBrace() {
        if (buffer_.empty() && !ended_) readChunk();
        return !buffer_.empty() && buffer_.front() == '{';
    }
    bool empty() {
        if (buffer_.empty() && !ended_) readChunk();
        return buffer_.empty() && read_ == 0;
    }

private:
    void readChunk() {
        const std::size_t room = std::min({readChunkBytes, cap_ - read_, budget_});
        if (room == 0) {
            outOfBudget_ = budget_ == 0;
            ended_ = true;
            return;
        }
        const std::size_t old = buffer_.size();
        buffer_.resize(old + room);
        ssize_t n;
        do {
            n = ::read(fd_, buffer_.data() + old, room);
        } while (n < 0 && errno == EINTR);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        buffer_.resize(old + got);
        read_ += got;
        budget_ -= got;
        if (got == 0) ended_ = true;
        if (const auto zero = buffer_.find('\0', old); zero != std::string::npos) {
            buffer_.resize(zero);
            ended_ = true;
        }
    }

    int fd_;
    std::size_t cap_;
    std::size_t& budget_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t read_ = 0;
    bool ended_ = false;
    bool outOfBudget_ = false;
};

struct Intent {
    FileURL origin;
    dev_t device = 0;
    ino_t inode = 0;
};

struct ParsedJournal {
    std::string recordID;
    Date startedAt;
    AnalysisSnapshot preRemovalSnapshot;
    std::vector<Intent> intents;
    std::map<std::string, std::string> trashedNames;  // origin path → name in the Trash
};

enum class ReadOutcome { parsed, empty, notOurs, outOfBudget };

std::optional<std::uint64_t> unsignedMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::uint64_t>();
}

std::optional<FileURL> urlMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    auto url = FileURL::fromString(found->get<std::string>());
    if (!url || url->path.empty() || url->path.front() != '/' || url->path != paths::standardized(url->path))
        return std::nullopt;
    return url;
}

std::optional<ParsedJournal> parsedHeader(const std::string& line) {
    const auto json = parseJson(line, headerLineBytes);
    if (!json || !json.value().is_object()) return std::nullopt;
    const Json& header = json.value();
    ParsedJournal journal;
    try {
        journal.recordID = jsonfield::string(header, "recordID");
        journal.startedAt = dateFromReferenceSeconds(jsonfield::number(header, "startedAt"));
        journal.preRemovalSnapshot = jsonfield::member(header, "preRemovalSnapshot").get<AnalysisSnapshot>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!isUuidString(journal.recordID)) return std::nullopt;
    journal.recordID = canonicalUuidString(journal.recordID);
    return journal;
}

// One item line into the journal; false when the line is none of ours.
bool addItemLine(const std::string& line, ParsedJournal& journal) {
    const auto json = parseJson(line, itemLineBytes);
    if (!json || !json.value().is_object()) return false;
    const Json& item = json.value();
    if (item.contains("intent")) {
        const auto origin = urlMember(item, "intent");
        const auto device = unsignedMember(item, "device");
        const auto inode = unsignedMember(item, "inode");
        if (!origin || !device || !inode) return false;
        journal.intents.push_back({*origin, static_cast<dev_t>(*device), static_cast<ino_t>(*inode)});
        return true;
    }
    const auto origin = urlMember(item, "done");
    const auto trashed = urlMember(item, "trashed");
    if (!origin || !trashed) return false;
    journal.trashedNames[origin->path] = trashed->lastPathComponent();
    return true;
}

ReadOutcome readJournal(int fd, const JournalRecovery::Limits& limits, std::size_t& budget, ParsedJournal& parsed) {
    LineReader reader(fd, limits.bytesPerJournal, budget);
    if (reader.empty()) return reader.outOfBudget() ? ReadOutcome::outOfBudget : ReadOutcome::empty;
    if (!reader.startsWithBrace()) return ReadOutcome::notOurs;
    const auto header = reader.next(headerLineBytes);
    if (reader.outOfBudget()) return ReadOutcome::outOfBudget;
    if (!header) return ReadOutcome::notOurs;
    auto journal = parsedHeader(*header);
    if (!journal) return ReadOutcome::notOurs;
    while (journal->intents.size() < limits.intentsPerJournal) {
        const auto line = reader.next(itemLineBytes);
        if (reader.outOfBudget()) return ReadOutcome::outOfBudget;
        if (!line) break;
        if (!addItemLine(*line, *journal)) return ReadOutcome::notOurs;
    }
    parsed = std::move(*journal);
    return ReadOutcome::parsed;
}

// The user's Trash folders, opened once, each with an index from inode to name built on first need.
class TrashSearch {
public:
    TrashSearch(const JournalRecovery::TrashFolders& folders, std::size_t maxEntries)
        : source_(folders), maxEntries_(maxEntries) {}

    // Where the item with this identity stands directly inside a Trash folder on its device.
    std::optional<std::string> find(const Intent& intent, const std::string* nameHint) {
        open();
        for (auto& folder : folders_) {
            if (folder.device != intent.device) continue;
            if (nameHint && isNamedItem(folder, *nameHint, intent)) return folder.path + "/" + *nameHint;
            index(folder);
            if (const auto found = folder.byInode.find(intent.inode); found != folder.byInode.end()) {
                if (isNamedItem(folder, found->second, intent)) return folder.path + "/" + found->second;
            }
        }
        return std::nullopt;
    }

private:
    struct Folder {
        std::string path;
        dev_t device = 0;
        UniqueFd fd;
        bool indexed = false;
        std::unordered_map<ino_t, std::string> byInode;
    };

    static bool isNamedItem(const Folder& folder, const std::string& name, const Intent& intent) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
        struct stat info {};
        return ::fstatat(folder.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
               info.st_dev == intent.device && info.st_ino == intent.inode;
    }

    void open() {
        if (opened_) return;
        opened_ = true;
        std::set<std::string> seen;
        for (auto& path : source_ ? source_() : std::vector<std::string>{}) {
            if (!seen.insert(path).second) continue;
            UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat info {};
            if (!fd || ::fstat(fd.get(), &info) != 0) continue;
            folders_.push_back({path, info.st_dev, std::move(fd), false, {}});
        }
    }

    void index(Folder& folder) const {
        if (folder.indexed) return;
        folder.indexed = true;
        DirStream stream = DirStream::fromFd(UniqueFd(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
        if (!stream) return;
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(stream.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (++entries > maxEntries_) break;
            struct stat info {};
            if (::fstatat(folder.fd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                info.st_dev == folder.device)
                folder.byInode.emplace(info.st_ino, entry->d_name);
        }
    }

    const JournalRecovery::TrashFolders& source_;
    std::size_t maxEntries_;
    bool opened_ = false;
    std::vector<Folder> folders_;
};

// Nothing stands at the origin any more. An origin that holds some other item is not believed: a
// forged journal could claim any item of the Trash came from there.
bool vacated(const Intent& intent) {
    struct stat info {};
    return ::lstat(intent.origin.path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The record of what the disk shows moved; none when nothing did.
std::optional<UninstallRecord> recordOf(const ParsedJournal& journal, TrashSearch& trash) {
    std::vector<TrashOperation> operations;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const auto& intent : journal.intents) {
        if (!seen.insert({intent.device, intent.inode}).second || !vacated(intent)) continue;
        const auto hint = journal.trashedNames.find(intent.origin.path);
        const auto found = trash.find(intent, hint == journal.trashedNames.end() ? nullptr : &hint->second);
        if (!found) continue;
        operations.push_back(TrashOperation{.id = makeUuidString(),
                                            .originalURL = intent.origin,
                                            .trashedURL = FileURL{*found, intent.origin.isDirectory},
                                            .succeeded = true,
                                            .errorDescription = std::nullopt,
                                            .failureReason = std::nullopt});
    }
    if (operations.empty()) return std::nullopt;
    // The snapshot names only what the record names.
    AnalysisSnapshot snapshot = journal.preRemovalSnapshot;
    std::erase_if(snapshot.findings, [&](const FileFinding& finding) {
        return std::none_of(operations.begin(), operations.end(),
                            [&](const TrashOperation& operation) { return operation.originalURL == finding.url; });
    });
    return UninstallRecord{.id = journal.recordID,
                           .createdAt = journal.startedAt,
                           .identity = snapshot.identity,
                           .preRemovalSnapshot = std::move(snapshot),
                           .operations = std::move(operations),
                           .postRemovalSnapshot = std::nullopt,
                           .backgroundServiceOperations = std::nullopt,
                           .followUpSnapshot = std::nullopt};
}

bool isJournalName(const std::string& name) {
    return name.starts_with(RemovalJournal::namePrefix) && name.ends_with(RemovalJournal::nameSuffix);
}

// Opens and locks a journal no running removal holds; none when it is held, gone or replaced.
enum class Opening { locked, busy, notOurs };
Opening openLocked(const std::string& path, UniqueFd& fd) {
    // Never blocks on a FIFO, never follows a link.
    fd = UniqueFd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno == ELOOP ? Opening::notOurs : Opening::busy;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Opening::busy;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd.get(), &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return Opening::busy;
    return S_ISREG(opened.st_mode) ? Opening::locked : Opening::notOurs;
}

}  // namespace

bool JournalRecovery::anyLeft(const std::string& folder) {
    const auto names = listDirectory(folder, {.skipHiddenItems = true});
    return names && std::any_of(names.value().begin(), names.value().end(), isJournalName);
}

std::vector<JournalRecovery::Recovered> JournalRecovery::recover(const std::string& folder,
                                                                 const TrashFolders& trashFolders,
                                                                 const Limits& limits) {
    std::vector<Recovered> found;
    const auto names = listDirectory(folder, {.skipHiddenItems = true});
    if (!names) return found;
    TrashSearch trash(trashFolders, limits.trashEntries);
    std::size_t budget = limits.bytes;
    std::size_t examined = 0;
    for (const std::string& name : names.value()) {
        if (!isJournalName(name)) continue;
        if (++examined > limits.journals) break;
        const std::string path = paths::appendingPathComponent(folder, name);
        UniqueFd fd;
        const Opening opening = openLocked(path, fd);
        if (opening == Opening::busy) continue;
        ParsedJournal parsed;
        const ReadOutcome outcome = opening == Opening::notOurs ? ReadOutcome::notOurs
                                                               : readJournal(fd.get(), limits, budget, parsed);
        if (outcome == ReadOutcome::outOfBudget) break;
        if (outcome == ReadOutcome::notOurs) {
            (void)setUnreadableFileAside(path);
            continue;
        }
        auto journal = std::make_shared<RemovalJournal>(std::move(fd), path, parsed.recordID);
        auto record = outcome == ReadOutcome::parsed ? recordOf(parsed, trash) : std::nullopt;
        if (!record) {
            // Killed before anything reached the Trash: there is nothing to put back.
            journal->finish();
            continue;
        }
        found.push_back({std::move(*record), std::move(journal)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Recovered& a, const Recovered& b) {
        return a.record.createdAt < b.record.createdAt;
    });
    return found;
}

}  // namespace corvanta
