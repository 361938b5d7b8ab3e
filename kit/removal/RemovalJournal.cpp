#include "kit/removal/RemovalJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

std::string encodedLine(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// The folder's entry for a new journal must outlive a power loss as the intents do.
void syncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) (void)::fsync(fd.get());
}

std::optional<std::string> intentLine(const FileURL& url) {
    struct stat info {};
    if (::lstat(url.path.c_str(), &info) != 0) return std::nullopt;
    Json line = Json::object();
    line["intent"] = url.absoluteString();
    line["device"] = static_cast<std::uint64_t>(info.st_dev);
    line["inode"] = static_cast<std::uint64_t>(info.st_ino);
    return encodedLine(line);
}

}  // namespace

std::shared_ptr<RemovalJournal> RemovalJournal::start(const std::string& folder, const std::string& recordID,
                                                      const AnalysisSnapshot& preRemoval, Date startedAt) {
    if (!createDirectories(folder, 0700)) return nullptr;
    const std::string path = paths::appendingPathComponent(folder, namePrefix + makeUuidString() + nameSuffix);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return nullptr;
    // Nobody else has seen the file yet, so the lock is free.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        (void)::unlink(path.c_str());
        return nullptr;
    }
    auto journal = std::make_shared<RemovalJournal>(std::move(fd), path, recordID);
    Json header = Json::object();
    header["recordID"] = recordID;
    header["startedAt"] = secondsSinceReferenceDate(startedAt);
    header["preRemovalSnapshot"] = preRemoval;
    if (!journal->writeLines(encodedLine(header), true)) {
        journal->finish();
        return nullptr;
    }
    syncFolder(folder);
    return journal;
}

void RemovalJournal::recordIntent(const FileURL& url) { recordIntents({url}); }

void RemovalJournal::recordIntents(const std::vector<FileURL>& urls) {
    std::string lines;
    for (const auto& url : urls) {
        if (auto line = intentLine(url)) lines += *line;
    }
    // A journal that cannot be written does not hold the removal back: the history still gets
    // its record when the removal ends.
    if (!lines.empty()) (void)writeLines(lines, true);
}

void RemovalJournal::recordMove(const TrashOperation& operation) {
    if (!operation.succeeded || !operation.trashedURL) return;
    Json line = Json::object();
    line["done"] = operation.originalURL.absoluteString();
    line["trashed"] = operation.trashedURL->absoluteString();
    (void)writeLines(encodedLine(line), false);
}

void RemovalJournal::finish() {
    const std::lock_guard guard(mutex_);
    if (!fd_) return;
    (void)::unlink(path_.c_str());
    fd_.reset();
}

bool RemovalJournal::writeLines(const std::string& lines, bool sync) {
    const std::lock_guard guard(mutex_);
    if (!fd_) return false;
    std::size_t written = 0;
    while (written < lines.size()) {
        const ssize_t n = ::write(fd_.get(), lines.data() + written, lines.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return !sync || ::fdatasync(fd_.get()) == 0;
}

}  // namespace corvanta
