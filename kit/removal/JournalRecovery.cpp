#include "kit/removal/JournalRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

    // The next complete line; none at the end or at a tail cut short. A line longer than
    // `maxBytes` is passed over and given as an empty one.
    std::optional<std::string> next(std::size_t maxBytes) {
        lineStart_ = offset();
        bool overlong = false;
        while (true) {
            if (const auto end = buffer_.find('\n', position_); end != std::string::npos) {
                std::string line = overlong ? std::string() : buffer_.substr(position_, end - position_);
                position_ = end + 1;
                return line;
            }
            if (buffer_.size() - position_ > maxBytes) {
                overlong = true;
                position_ = buffer_.size();
            }
            if (ended_) return std::nullopt;
            buffer_.erase(0, position_);
            bufferStart_ += position_;
            position_ = 0;
            readChunk();
        }
    }

    bool outOfBudget() const { return outOfBudget_; }
    // Where in the file the next line starts, and where the last one given started.
    std::uint64_t offset() const { return bufferStart_ + position_; }
    std::uint64_t lineStart() const { return lineStart_; }
    // The journal's cap was reached with more of it left unread.
    bool atCap() {
        if (read_ < cap_ || zeroEnded_) return false;
        char byte = 0;
        ssize_t n;
        do {
            n = ::pread(fd_, &byte, 1, static_cast<off_t>(read_));
        } while (n < 0 && errno == EINTR);
        return n > 0 && byte != '\0';
    }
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
            ended_ = zeroEnded_ = true;
        }
    }

    int fd_;
    std::size_t cap_;
    std::size_t& budget_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::size_t read_ = 0;
    std::uint64_t bufferStart_ = 0;  // where in the file `buffer_` starts
    std::uint64_t lineStart_ = 0;
    bool ended_ = false;
    bool zeroEnded_ = false;
    bool outOfBudget_ = false;
};

// Where a line stands in the journal, without its newline.
struct LineAt {
    std::uint64_t start = 0;
    std::size_t length = 0;
};

struct Intent {
    FileURL origin;
    dev_t device = 0;
    ino_t inode = 0;
    std::size_t batch = 0;  // 0: moved by the removal's own process
    std::optional<FileFinding> finding;
    LineAt line;
    std::vector<std::uint64_t> earlierLines;  // where earlier intents of the same origin start
};

struct TrashedName {
    std::string name;
    LineAt line;
};

struct ParsedJournal {
    std::string headerLine;
    std::string recordID;
    Date startedAt;
    AnalysisSnapshot preRemovalSnapshot;                    // without its findings
    std::map<std::string, FileFinding> headerFindings;     // by standardized path, as earlier journals held them
    std::vector<Intent> intents;                            // one per origin, the last line's
    std::map<std::string, TrashedName> trashedNames;        // origin path → name in the Trash
    std::map<std::size_t, std::vector<ProcessStamp>> runners;  // batch → the processes that run it
    std::string runnerLines;
    std::size_t judgedLines = 0;  // marked judged in place by an earlier recovery
    // More than the limits let be read: where the rest starts, for a later reading.
    std::optional<std::uint64_t> unreadFrom;
};

enum class ReadOutcome { parsed, empty, notOurs, outOfBudget };

std::optional<std::uint64_t> unsignedMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::uint64_t>();
}

// An absolute origin, standardized as the writer does: an older journal may spell it otherwise.
std::optional<FileURL> absoluteURL(std::string_view text) {
    auto url = FileURL::fromString(text);
    if (!url || url->path.empty() || url->path.front() != '/') return std::nullopt;
    return url->standardized();
}

std::optional<FileURL> urlMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return absoluteURL(found->get_ref<const std::string&>());
}

// The URLs of a done line exactly as the writer prints them, `{"done":"…","trashed":"…"}` with
// each URL in printable ASCII without quotes or escapes, which the JSON reader would give
// unchanged; none for any other spelling, which the JSON reader then takes. Most lines of a long
// journal are these: a document for each costs more than the rest of its reading.
std::optional<std::pair<std::string_view, std::string_view>> plainDoneLine(std::string_view line) {
    constexpr std::string_view opening = "{\"done\":\"";
    constexpr std::string_view between = "\",\"trashed\":\"";
    constexpr std::string_view closing = "\"}";
    if (line.size() < opening.size() + closing.size() || !line.starts_with(opening) || !line.ends_with(closing))
        return std::nullopt;
    const std::string_view inner = line.substr(opening.size(), line.size() - opening.size() - closing.size());
    const auto split = inner.find(between);
    if (split == std::string_view::npos) return std::nullopt;
    const std::string_view done = inner.substr(0, split);
    const std::string_view trashed = inner.substr(split + between.size());
    const auto plain = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; });
    };
    if (!plain(done) || !plain(trashed)) return std::nullopt;
    return std::pair{done, trashed};
}

void addDoneLine(const std::optional<FileURL>& origin, const std::optional<FileURL>& trashed, LineAt at,
                 ParsedJournal& journal) {
    if (origin && trashed) journal.trashedNames[origin->path] = {trashed->lastPathComponent(), at};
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
    for (auto& finding : journal.preRemovalSnapshot.findings) {
        std::string path = paths::standardized(finding.url.path);
        journal.headerFindings.emplace(std::move(path), std::move(finding));
    }
    journal.preRemovalSnapshot.findings.clear();
    journal.headerLine = line;
    return journal;
}

// One item line into the journal; a line that cannot be used is left out, and costs nothing else.
void addItemLine(const std::string& line, LineAt at, ParsedJournal& journal,
                 std::map<std::string, std::size_t>& intentAt) {
    if (line.starts_with(RemovalJournal::judgedMark)) {
        ++journal.judgedLines;
        return;
    }
    if (const auto done = plainDoneLine(line)) {
        addDoneLine(absoluteURL(done->first), absoluteURL(done->second), at, journal);
        return;
    }
    const auto json = parseJson(line, itemLineBytes);
    if (!json || !json.value().is_object()) return;
    const Json& item = json.value();
    if (item.contains("intent")) {
        const auto origin = urlMember(item, "intent");
        const auto device = unsignedMember(item, "device");
        const auto inode = unsignedMember(item, "inode");
        const auto batch = item.contains("batch") ? unsignedMember(item, "batch") : std::optional<std::uint64_t>(0);
        if (!origin || !device || !inode || !batch) return;
        Intent intent{*origin, static_cast<dev_t>(*device), static_cast<ino_t>(*inode), *batch, std::nullopt, at, {}};
        if (const auto finding = item.find("finding"); finding != item.end()) {
            try {
                intent.finding = finding->get<FileFinding>();
            } catch (const std::exception&) {
                // The item is still judged; only its finding is not known.
            }
        }
        const auto [held, added] = intentAt.try_emplace(origin->path, journal.intents.size());
        if (added) {
            journal.intents.push_back(std::move(intent));
        } else {
            Intent& earlier = journal.intents[held->second];
            intent.earlierLines = std::move(earlier.earlierLines);
            intent.earlierLines.push_back(earlier.line.start);
            earlier = std::move(intent);
        }
        return;
    }
    if (item.contains("runner")) {
        const auto batch = unsignedMember(item, "runner");
        const auto pid = unsignedMember(item, "pid");
        const auto startTime = unsignedMember(item, "startTime");
        if (!batch || !pid || !startTime || *pid == 0 || *pid > std::numeric_limits<pid_t>::max()) return;
        journal.runners[*batch].push_back({static_cast<pid_t>(*pid), *startTime});
        journal.runnerLines += line + "\n";
        return;
    }
    addDoneLine(urlMember(item, "done"), urlMember(item, "trashed"), at, journal);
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
    std::map<std::string, std::size_t> intentAt;
    while (true) {
        const auto line = reader.next(itemLineBytes);
        if (reader.outOfBudget()) return ReadOutcome::outOfBudget;
        if (!line) break;
        addItemLine(*line, {reader.lineStart(), line->size()}, *journal, intentAt);
        if (journal->intents.size() > limits.intentsPerJournal) {
            journal->intents.pop_back();
            journal->unreadFrom = reader.lineStart();
            break;
        }
    }
    if (!journal->unreadFrom && reader.atCap()) journal->unreadFrom = reader.offset();
    parsed = std::move(*journal);
    return ReadOutcome::parsed;
}

// The user's Trash folders, opened once, each with an index from inode to names built on first need.
// A name found for one item is not given to another: hard links of one file are one identity.
class TrashSearch {
public:
    TrashSearch(const std::function<std::vector<std::string>()>& folders, std::size_t maxEntries)
        : source_(folders), maxEntries_(maxEntries) {}

    // Where the item with this identity stands directly inside a Trash folder on its device,
    // under a name no other item of `claimed` has; the name is claimed.
    std::optional<std::string> find(const Intent& intent, const std::string* nameHint,
                                    std::unordered_set<std::string>& claimed) {
        open();
        for (auto& folder : folders_) {
            if (folder.device != intent.device) continue;
            const auto take = [&](const std::string& name) -> std::optional<std::string> {
                std::string path = folder.path + "/" + name;
                if (claimed.contains(path) || !isNamedItem(folder, name, intent)) return std::nullopt;
                claimed.insert(path);
                return path;
            };
            if (nameHint) {
                if (auto found = take(*nameHint)) return found;
            }
            // The inodes the listing tells first, without a stat per entry; where they do not find
            // the item (a file system whose listing tells other inodes than stat), stat's, once.
            index(folder, Index::listed);
            if (auto found = takeByInode(folder, intent, take)) return found;
            if (folder.index == Index::listed) {
                index(folder, Index::statted);
                if (auto found = takeByInode(folder, intent, take)) return found;
            }
        }
        return std::nullopt;
    }

private:
    enum class Index { none, listed, statted };
    struct Folder {
        std::string path;
        dev_t device = 0;
        UniqueFd fd;
        Index index = Index::none;
        std::unordered_multimap<ino_t, std::string> byInode;
    };

    template <typename Take>
    static std::optional<std::string> takeByInode(const Folder& folder, const Intent& intent, const Take& take) {
        const auto [first, last] = folder.byInode.equal_range(intent.inode);
        // The name the item had at its origin first, as the Trash keeps it when it can.
        for (auto at = first; at != last; ++at) {
            if (at->second == intent.origin.lastPathComponent()) {
                if (auto found = take(at->second)) return found;
            }
        }
        for (auto at = first; at != last; ++at) {
            if (auto found = take(at->second)) return found;
        }
        return std::nullopt;
    }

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
            folders_.push_back({path, info.st_dev, std::move(fd), Index::none, {}});
        }
    }

    // Every find verifies its name by stat, so the listing's inodes need only point the way.
    void index(Folder& folder, Index index) const {
        if (folder.index >= index) return;
        folder.index = index;
        folder.byInode.clear();
        DirStream stream = DirStream::fromFd(UniqueFd(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
        if (!stream) return;
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(stream.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (++entries > maxEntries_) break;
            if (index == Index::listed) {
                folder.byInode.emplace(entry->d_ino, entry->d_name);
                continue;
            }
            struct stat info {};
            if (::fstatat(folder.fd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                info.st_dev == folder.device)
                folder.byInode.emplace(info.st_ino, entry->d_name);
        }
    }

    const std::function<std::vector<std::string>()>& source_;
    std::size_t maxEntries_;
    bool opened_ = false;
    std::vector<Folder> folders_;
};

// Whether nothing stands at an item's origin any more. An origin that holds some other item is not
// believed: a forged journal could claim any item of the Trash came from there. Asked of the
// origin's folder, kept open while the items in a row share it, as most of a removal's do: a
// lookup of the whole path each time costs more than the answer.
class Origins {
public:
    bool vacated(const Intent& intent) {
        const std::string name = intent.origin.lastPathComponent();
        std::string parent = paths::deletingLastPathComponent(intent.origin.path);
        if (parent != parent_) {
            parent_ = std::move(parent);
            folder_ = UniqueFd(::open(parent_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        struct stat info {};
        const bool inFolder = folder_ && !name.empty() && name != "." && name != "..";
        const int result = inFolder ? ::fstatat(folder_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW)
                                    : ::lstat(intent.origin.path.c_str(), &info);
        return result != 0 && (errno == ENOENT || errno == ENOTDIR);
    }

private:
    std::string parent_;
    UniqueFd folder_;
};

// The volume that held the item is mounted nowhere now. A file system the table does not list may
// still be reachable (a subvolume): the folder that held the item tells.
bool volumeAway(const Intent& intent, const std::optional<std::vector<MountEntry>>& mounts) {
    if (!mounts) return false;
    if (std::any_of(mounts->begin(), mounts->end(), [&](const MountEntry& mount) { return mount.device == intent.device; }))
        return false;
    struct stat parent {};
    return ::lstat(paths::deletingLastPathComponent(intent.origin.path).c_str(), &parent) != 0 ||
           parent.st_dev != intent.device;
}

// The table is read once per recovery, and only when some item is not found where it went.
class Volumes {
public:
    explicit Volumes(const JournalRecovery::Sources& sources) : sources_(sources) {}
    bool away(const Intent& intent) {
        if (!read_) {
            read_ = true;
            if (sources_.mountTable) table_ = sources_.mountTable();
        }
        return volumeAway(intent, table_);
    }

private:
    const JournalRecovery::Sources& sources_;
    bool read_ = false;
    std::optional<std::vector<MountEntry>> table_;
};

struct Judged {
    std::vector<TrashOperation> moved;
    std::vector<std::size_t> movedIntents;  // beside `moved`, where they stand in the journal's intents
    std::vector<const Intent*> pending;
    bool awaitsRunningBatch = false;
    std::size_t intentCount = 0;
    // Some item was judged either way, so what the journal keeps is less than what was read.
    bool settledAny() const { return pending.size() < intentCount; }
};

Judged judge(const ParsedJournal& journal, TrashSearch& trash, Volumes& volumes) {
    Judged judged;
    judged.intentCount = journal.intents.size();
    std::set<std::size_t> runningBatches;
    for (const auto& [batch, runners] : journal.runners) {
        if (std::any_of(runners.begin(), runners.end(), [](const ProcessStamp& runner) { return runner.isRunning(); }))
            runningBatches.insert(batch);
    }
    std::unordered_set<std::string> claimed;
    Origins origins;
    for (std::size_t index = 0; index < journal.intents.size(); ++index) {
        const Intent& intent = journal.intents[index];
        const auto hint = journal.trashedNames.find(intent.origin.path);
        const auto found = origins.vacated(intent)
                               ? trash.find(intent, hint == journal.trashedNames.end() ? nullptr : &hint->second.name, claimed)
                               : std::nullopt;
        if (found) {
            judged.moved.push_back(TrashOperation{.id = makeUuidString(),
                                                  .originalURL = intent.origin,
                                                  .trashedURL = FileURL{*found, intent.origin.isDirectory},
                                                  .succeeded = true,
                                                  .errorDescription = std::nullopt,
                                                  .failureReason = std::nullopt});
            judged.movedIntents.push_back(index);
        } else if (runningBatches.contains(intent.batch)) {
            judged.pending.push_back(&intent);
            judged.awaitsRunningBatch = true;
        } else if (volumes.away(intent)) {
            judged.pending.push_back(&intent);
        }
    }
    return judged;
}

// The record of what the disk shows moved; its snapshot names only what the record names. Takes
// the findings of the items moved from the journal, which needs only their lines afterwards.
UninstallRecord recordOf(ParsedJournal& journal, Judged& judged) {
    AnalysisSnapshot snapshot = journal.preRemovalSnapshot;
    snapshot.findings.reserve(judged.movedIntents.size());
    for (const std::size_t index : judged.movedIntents) {
        Intent& intent = journal.intents[index];
        if (intent.finding) {
            snapshot.findings.push_back(std::move(*intent.finding));
        } else if (const auto held = journal.headerFindings.find(intent.origin.path); held != journal.headerFindings.end()) {
            snapshot.findings.push_back(std::move(held->second));
        }
    }
    std::vector<TrashOperation> operations = std::move(judged.moved);
    return UninstallRecord{.id = journal.recordID,
                           .createdAt = journal.startedAt,
                           .identity = snapshot.identity,
                           .preRemovalSnapshot = std::move(snapshot),
                           .operations = std::move(operations),
                           .postRemovalSnapshot = std::nullopt,
                           .backgroundServiceOperations = std::nullopt,
                           .followUpSnapshot = std::nullopt};
}

// The line at `at` with its newline; empty when it cannot be read again.
std::string lineAt(int fd, LineAt at) {
    std::string line(at.length, '\0');
    std::size_t got = 0;
    while (got < line.size()) {
        const ssize_t n = ::pread(fd, line.data() + got, line.size() - got, static_cast<off_t>(at.start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return line + "\n";
}

// What the journal keeps once what moved is recorded: its header and the processes its batches
// were handed to, the part not read yet, then the pending items with the names they have been
// given in the Trash. None when nothing is left to judge.
std::optional<JournalRecovery::Rest> restOf(int fd, const ParsedJournal& journal, const Judged& judged) {
    if (judged.pending.empty() && !journal.unreadFrom) return std::nullopt;
    JournalRecovery::Rest rest{journal.headerLine + "\n" + journal.runnerLines, journal.unreadFrom, {}};
    for (const Intent* intent : judged.pending) {
        rest.tail += lineAt(fd, intent->line);
        if (const auto hint = journal.trashedNames.find(intent->origin.path); hint != journal.trashedNames.end())
            rest.tail += lineAt(fd, hint->second.line);
    }
    return rest;
}

// Every line of each item judged either way: the items not pending.
std::vector<std::uint64_t> judgedLinesOf(const ParsedJournal& journal, const Judged& judged) {
    const std::set<const Intent*> pending(judged.pending.begin(), judged.pending.end());
    std::vector<std::uint64_t> lines;
    for (const auto& intent : journal.intents) {
        if (pending.contains(&intent)) continue;
        lines.push_back(intent.line.start);
        lines.insert(lines.end(), intent.earlierLines.begin(), intent.earlierLines.end());
    }
    return lines;
}

bool isJournalName(const std::string& name) {
    return name.starts_with(RemovalJournal::namePrefix) && name.ends_with(RemovalJournal::nameSuffix);
}

// Opens and locks a journal no running removal holds; none when it is held, gone or replaced. A
// file that is not the user's own, or that others may write, is not one of ours.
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
    const bool own = opened.st_uid == ::geteuid() && (opened.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return S_ISREG(opened.st_mode) && own ? Opening::locked : Opening::notOurs;
}

}  // namespace

bool JournalRecovery::anyLeft(const std::string& folder) {
    const auto names = listDirectory(folder, {.skipHiddenItems = true});
    return names && std::any_of(names.value().begin(), names.value().end(), isJournalName);
}

bool JournalRecovery::Recovered::recorded() {
    if (!journal) return true;
    const bool shortened = rest ? journal->keepOnly(rest->head, rest->unreadFrom, rest->tail) : journal->finish();
    if (!shortened && (judgedLines.empty() || !journal->markJudged(judgedLines))) return false;
    journal.reset();
    return true;
}

JournalRecovery::Outcome JournalRecovery::recover(const std::string& folder, const Sources& sources,
                                                  const Limits& limits) {
    Outcome outcome;
    const auto names = listDirectory(folder, {.skipHiddenItems = true});
    if (!names) return outcome;
    // The smallest first: a large journal never holds back the ones behind it.
    std::vector<std::pair<off_t, std::string>> journals;
    for (const std::string& name : names.value()) {
        if (!isJournalName(name)) continue;
        struct stat info {};
        const std::string path = paths::appendingPathComponent(folder, name);
        journals.emplace_back(::lstat(path.c_str(), &info) == 0 ? info.st_size : 0, path);
    }
    std::sort(journals.begin(), journals.end());
    TrashSearch trash(sources.trashFolders, limits.trashEntries);
    Volumes volumes(sources);
    std::size_t budget = limits.bytes;
    std::size_t examined = 0;
    bool leftUnread = false;
    bool progressed = false;
    for (const auto& [size, path] : journals) {
        if (++examined > limits.journals) {
            leftUnread = true;
            break;
        }
        UniqueFd fd;
        const Opening opening = openLocked(path, fd);
        if (opening == Opening::busy) continue;
        ParsedJournal parsed;
        const ReadOutcome read = opening == Opening::notOurs ? ReadOutcome::notOurs
                                                             : readJournal(fd.get(), limits, budget, parsed);
        if (read == ReadOutcome::outOfBudget) {
            leftUnread = true;
            break;
        }
        if (read == ReadOutcome::notOurs) {
            (void)setUnreadableFileAside(path);
            continue;
        }
        Judged judged = read == ReadOutcome::parsed ? judge(parsed, trash, volumes) : Judged{};
        outcome.awaitsRunningBatch = outcome.awaitsRunningBatch || judged.awaitsRunningBatch;
        leftUnread = leftUnread || parsed.unreadFrom.has_value();
        Recovered recovered{{}, nullptr, restOf(fd.get(), parsed, judged), judgedLinesOf(parsed, judged)};
        recovered.journal = std::make_shared<RemovalJournal>(std::move(fd), path, parsed.recordID);
        if (judged.moved.empty()) {
            // Nothing reached the Trash since the journal was last recorded: nothing to put back.
            // It keeps at once what is left to judge, the part not read yet before what waits, and
            // drops the lines an earlier recovery could only mark.
            const bool drops = judged.settledAny() || parsed.judgedLines > 0;
            if (!recovered.rest || drops || (recovered.rest->unreadFrom && !judged.pending.empty())) {
                const bool kept = recovered.recorded();
                progressed = progressed || (kept && drops);
            }
            continue;
        }
        // What moved leaves the journal once recorded; the caller reads on only when it did.
        progressed = true;
        recovered.record = recordOf(parsed, judged);
        outcome.recovered.push_back(std::move(recovered));
    }
    outcome.moreToRead = leftUnread && progressed;
    std::stable_sort(outcome.recovered.begin(), outcome.recovered.end(), [](const Recovered& a, const Recovered& b) {
        return a.record.createdAt < b.record.createdAt;
    });
    return outcome;
}

}  // namespace corvanta
