#include "kit/removal/RemovalJournal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

std::string encodedLine(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

bool writeAll(int fd, std::string_view lines, bool sync) {
    std::size_t written = 0;
    while (written < lines.size()) {
        const ssize_t n = ::write(fd, lines.data() + written, lines.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return !sync || ::fdatasync(fd) == 0;
}

// The origin as recovery reads it back: lexically standard, however the caller spelled it.
std::string originString(const FileURL& url) { return url.standardized().absoluteString(); }

// A finding with more text than this is left out of its intent, which then still fits the reader.
constexpr std::size_t findingLineBytes = std::size_t{16} << 10;

// `batch` 0: an item this process moves itself.
std::optional<std::string> intentLine(const FileURL& url, std::size_t batch, const FileFinding* finding) {
    struct stat info {};
    if (url.path.empty() || url.path.front() != '/' || ::lstat(url.path.c_str(), &info) != 0) return std::nullopt;
    Json line = Json::object();
    line["intent"] = originString(url);
    line["device"] = static_cast<std::uint64_t>(info.st_dev);
    line["inode"] = static_cast<std::uint64_t>(info.st_ino);
    if (batch != 0) line["batch"] = static_cast<std::uint64_t>(batch);
    if (finding) {
        Json withFinding = line;
        withFinding["finding"] = *finding;
        std::string encoded = encodedLine(withFinding);
        if (encoded.size() <= findingLineBytes) return encoded;
    }
    return encodedLine(line);
}

}  // namespace

std::shared_ptr<RemovalJournal> RemovalJournal::start(const std::string& folder, const std::string& recordID,
                                                      const AnalysisSnapshot& preRemoval, Date startedAt) {
    if (!createDirectories(folder, 0700)) return nullptr;
    const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return nullptr;
    Json header = Json::object();
    header["recordID"] = recordID;
    header["startedAt"] = secondsSinceReferenceDate(startedAt);
    AnalysisSnapshot withoutFindings = preRemoval;
    withoutFindings.findings.clear();
    header["preRemovalSnapshot"] = withoutFindings;
    const std::string headerLine = encodedLine(header);
    // Made under a hidden name, which recovery never lists, and shown only once locked and headed:
    // a journal under its own name is never one that a recovery could take for a left-over. A start
    // that sweeps what killed writes left may lock the new file first: another name is tried then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string name = namePrefix + makeUuidString() + nameSuffix;
        const std::string hiddenName = "." + name;
        UniqueFd fd(::openat(directory.get(), hiddenName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) return nullptr;
        const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        if (!locked || !writeAll(fd.get(), headerLine, true) ||
            ::renameat2(directory.get(), hiddenName.c_str(), directory.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
            (void)::unlinkat(directory.get(), hiddenName.c_str(), 0);
            if (!locked) continue;
            return nullptr;
        }
        // The folder's entry must outlive a power loss as the intents do.
        (void)::fsync(directory.get());
        auto journal =
            std::make_shared<RemovalJournal>(std::move(fd), paths::appendingPathComponent(folder, name), recordID);
        for (const auto& finding : preRemoval.findings)
            journal->findings_.emplace(paths::standardized(finding.url.path), finding);
        return journal;
    }
    return nullptr;
}

bool RemovalJournal::isHiddenWriteName(std::string_view name) {
    // ".removal-journal-<uuid>.jsonl", or the same with ".rest" after it.
    constexpr std::string_view rest = ".rest";
    const std::string_view prefix = namePrefix;
    const std::string_view suffix = nameSuffix;
    if (!name.starts_with('.')) return false;
    name.remove_prefix(1);
    if (name.ends_with(rest)) name.remove_suffix(rest.size());
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    return isUuidString(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

void RemovalJournal::recordIntent(const FileURL& url) { recordIntents({url}, 0); }

std::size_t RemovalJournal::recordBatch(const std::vector<FileURL>& urls) {
    std::size_t batch = 0;
    {
        const std::lock_guard guard(mutex_);
        batch = ++batches_;
    }
    recordIntents(urls, batch);
    return batch;
}

void RemovalJournal::recordIntents(const std::vector<FileURL>& urls, std::size_t batch) {
    std::string lines;
    for (const auto& url : urls) {
        const auto finding = findings_.find(paths::standardized(url.path));
        if (auto line = intentLine(url, batch, finding == findings_.end() ? nullptr : &finding->second)) lines += *line;
    }
    // A journal that cannot be written does not hold the removal back: the history still gets
    // its record when the removal ends.
    if (!lines.empty()) (void)writeLines(lines, true);
}

void RemovalJournal::recordRunner(std::size_t batch, const ProcessStamp& runner) {
    Json line = Json::object();
    line["runner"] = static_cast<std::uint64_t>(batch);
    line["pid"] = static_cast<std::uint64_t>(runner.pid);
    line["startTime"] = runner.startTime;
    (void)writeLines(encodedLine(line), true);
}

void RemovalJournal::recordMove(const TrashOperation& operation) {
    if (!operation.succeeded || !operation.trashedURL) return;
    Json line = Json::object();
    line["done"] = originString(operation.originalURL);
    line["trashed"] = operation.trashedURL->absoluteString();
    (void)writeLines(encodedLine(line), false);
}

bool RemovalJournal::finish() {
    const std::lock_guard guard(mutex_);
    if (!fd_) return true;
    // An empty journal names nothing to judge again.
    const bool gone = ::unlink(path_.c_str()) == 0 || errno == ENOENT ||
                      (::ftruncate(fd_.get(), 0) == 0 && ::fdatasync(fd_.get()) == 0);
    if (gone) fd_.reset();
    return gone;
}

bool RemovalJournal::keepOnly(const std::string& head, std::optional<std::uint64_t> unreadFrom,
                              const std::string& tail) {
    const std::lock_guard guard(mutex_);
    if (!fd_) return false;
    const std::string folder = paths::deletingLastPathComponent(path_);
    const std::string name = paths::lastPathComponent(path_);
    const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return false;
    // Hidden until whole, and locked before it takes the journal's name, as a new journal is.
    const std::string hiddenName = "." + name + ".rest";
    UniqueFd fd(::openat(directory.get(), hiddenName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                         0600));
    if (!fd) return false;
    const auto copied = [&] {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !writeAll(fd.get(), head, false)) return false;
        if (unreadFrom) {
            std::string chunk(std::size_t{1} << 20, '\0');
            for (off_t at = static_cast<off_t>(*unreadFrom);;) {
                const ssize_t n = ::pread(fd_.get(), chunk.data(), chunk.size(), at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return false;
                if (n == 0) break;
                if (!writeAll(fd.get(), std::string_view(chunk).substr(0, static_cast<std::size_t>(n)), false)) return false;
                at += n;
            }
        }
        return writeAll(fd.get(), tail, true) &&
               ::renameat(directory.get(), hiddenName.c_str(), directory.get(), name.c_str()) == 0;
    };
    if (!copied()) {
        (void)::unlinkat(directory.get(), hiddenName.c_str(), 0);
        return false;
    }
    (void)::fsync(directory.get());
    fd_ = std::move(fd);
    return true;
}

bool RemovalJournal::markJudged(const std::vector<std::uint64_t>& lineStarts) {
    const std::lock_guard guard(mutex_);
    // On a descriptor opened for appending, Linux's pwrite writes at the end: only a journal that
    // recovery opened is marked.
    const int flags = fd_ ? ::fcntl(fd_.get(), F_GETFL) : -1;
    if (flags < 0 || (flags & O_APPEND) != 0) return false;
    for (const std::uint64_t start : lineStarts) {
        ssize_t n;
        do {
            n = ::pwrite(fd_.get(), &judgedMark, 1, static_cast<off_t>(start));
        } while (n < 0 && errno == EINTR);
        if (n != 1) return false;
    }
    return ::fdatasync(fd_.get()) == 0;
}

bool RemovalJournal::writeLines(const std::string& lines, bool sync) {
    const std::lock_guard guard(mutex_);
    return fd_ && writeAll(fd_.get(), lines, sync);
}

}  // namespace corvanta
